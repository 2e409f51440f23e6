// Form translation: every fixed text of a form replaced from the current
// language file. The section is the form's (FormSection), the key of the
// form's own caption is the form's full name, the key of each component its
// name. A key missing from the file leaves the text as it is; a key present
// with an empty value empties it.
#pragma once

#include <QObject>
#include <vector>

class QWidget;

// The components of a form that translation reaches, in the order they
// were made: those of a translatable kind (form_base.h), wherever they sit
// inside the form, except inside another form or a dialog (they translate
// themselves), inside a part left out with ExcludeFromTranslation, and Qt's
// own parts (named "qt_..."). Unnamed ones are listed too: translation
// passes them by, the checks of the language file report them.
std::vector<QObject*> TranslatableComponents(const QWidget& form);

// Translates the form and its components from the current language file,
// read afresh so that what the language editors last wrote is seen. Called
// by every creator right after making a form (CreateForm does it), and for
// the main window on every activation. The file's texts are Windows-1252.
void TranslateForm(QWidget& form);
