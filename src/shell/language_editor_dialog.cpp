/*
 * Lets the user pick the program's language from the ".idi" files of the start folder and edit the
 * texts of any section of the current language file. Picking a section loads its key and text
 * pairs into a two-column table: keys are read-only, and texts go through a delegate that refuses
 * characters outside the file's code page. GuardarSeccion writes the rows back, reopens the file
 * and translates this dialog, the main window and the hosted workspaces again. Every change of
 * section or language, and "Salir", calls it first, and a failed write stops the change. The flag
 * filling_ keeps the combos from acting while they are being filled.
 */
#include "shell/language_editor_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "shell/hosted_windows.h"
#include "shell/main_form.h"
#include "storage/file_messages.h"
#include "storage/language_files.h"
#include "storage/open_data_set.h"
#include "storage/settings_file.h"
#include "widgets/field_input.h"
#include "widgets/form_translation.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SElemento("SElemento", "Elemento");
const MessageKey STexto("STexto", "Texto");
const MessageKey SIdiomaNoEscrito("SIdiomaNoEscrito", "No se ha podido escribir el archivo de idioma %s.");
const MessageKey SNombreIdiomaLargo("SNombreIdiomaLargo",
                                    "El nombre del idioma %s tiene m\xE1s de 40 caracteres y no puede usarse.");

// The most characters of a language's name the settings keep.
constexpr std::size_t kLanguageNameLength = sizeof ProgramSettings::LanguageName - 1;

// The languages of the start folder: every file whose extension is "IDI"
// in any case, lower-cased, without the extension, in the order of their
// names.
std::vector<QString> Languages() {
  std::vector<QString> names;
  // The error_code overloads throw nothing: a start folder that cannot be read, or an entry that
  // cannot be checked, just gives fewer languages, possibly none.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::StartFolder(), error)) {
    if (!entry.is_regular_file(error)) continue;
    const QString name = QString::fromStdString(entry.path().filename().string());
    // The length test drops a file named only ".idi". For example, "Ingles.IDI" becomes "ingles".
    if (name.size() > 4 && name.endsWith(QStringLiteral(".idi"), Qt::CaseInsensitive)) {
      names.push_back(name.left(name.size() - 4).toLower());
    }
  }
  // The sort runs after lower-casing, so names differing only in case sort together.
  std::sort(names.begin(), names.end());
  return names;
}

QString Text(const MessageKey& key) { return platform::ToQString(MessageText(key)); }

// A text's editor held to the code page of the file: a character it lacks
// is refused where it is typed, pasted or dropped, as in the data fields.
class LanguageTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      // The filter works on the line edit the base delegate made; any other kind of editor is
      // returned without one.
      auto* keys = new FieldKeyFilter(edit, {}, std::string(), false);
      // Its messages name the column by its heading ("Texto").
      std::string title;
      const QVariant heading = index.model()->headerData(index.column(), Qt::Horizontal);
      // If the heading cannot be converted, the filter keeps its default title.
      if (platform::FromQString(heading.toString(), title)) keys->SetTitle(title);
    }
    return editor;
  }
};

}  // namespace

TFormCambioIdioma2::TFormCambioIdioma2(QWidget* owner) : Form(owner, "FormCambioIdioma2", "Cambio de idioma") {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(Named<QLabel>(this, "Label1", "Idioma actual: "), 0, 0);
  labIdioma_ = Named<QLabel>(this, "labIdioma");
  top->addWidget(labIdioma_, 0, 1);
  top->addWidget(Named<QLabel>(this, "Label2", "Para cambiar a otro idioma, despliege la siguiente lista:"), 1, 0);
  idiomas_ = Named<QComboBox>(this, "ComboBoxIdiomas");
  top->addWidget(idiomas_, 1, 1);
  top->addWidget(Named<QLabel>(this, "Label3", "Seleccione la seccion (pantalla) cuyos textos quiere cambiar:"), 2, 0);
  secciones_ = Named<QComboBox>(this, "ComboBoxSecciones");
  top->addWidget(secciones_, 2, 1);
  layout->addLayout(top);

  editor_ = Named<QTableWidget>(this, "ValueListEditor1");
  editor_->setColumnCount(2);
  editor_->verticalHeader()->hide();
  editor_->horizontalHeader()->setStretchLastSection(true);
  // The key column has a fixed start width, and the text column takes the rest of the table's
  // width.
  editor_->setColumnWidth(0, 220);
  // A letter composed with a dead key opens a row's editor as a typed one does.
  new ComposedTyping(editor_);
  editor_->setItemDelegate(new LanguageTextDelegate(editor_));
  layout->addWidget(editor_, 1);

  auto* buttons = new QHBoxLayout;
  recuperar_ = Named<QPushButton>(this, "BRecuperar", "&Recuperar l\xC3\xADnea");
  salir_ = Named<QPushButton>(this, "BSalir", "&Salir");
  buttons->addWidget(recuperar_);
  buttons->addStretch(1);
  buttons->addWidget(salir_);
  layout->addLayout(buttons);
  resize(720, 560);

  // QComboBox::activated fires only on a user's choice, not when the code sets the current index,
  // so filling and ShowCurrentLanguage do not trigger a save or a load.
  connect(secciones_, &QComboBox::activated, this, [this] { ComboBoxSeccionesChange(); });
  connect(idiomas_, &QComboBox::activated, this, [this] { ComboBoxIdiomasChange(); });
  connect(recuperar_, &QPushButton::clicked, this, [this] { BRecuperarClick(); });
  connect(salir_, &QPushButton::clicked, this, [this] { BSalirClick(); });

  FormCreate();
  // The headings come from the message lookup, so they are set once the dialog's own translation
  // is in place.
  SetColumnTitles();
}

void TFormCambioIdioma2::Run(QWidget* owner) {
  // The unique_ptr frees the dialog when Run returns, whatever ShowModal gives back.
  const std::unique_ptr<TFormCambioIdioma2> dialog = CreateForm<TFormCambioIdioma2>(owner);
  // Closing by the window's border writes nothing of the open section.
  static_cast<void>(ShowModal(*dialog));
}

std::string TFormCambioIdioma2::LanguageEditorPath() { return LanguageFilePath(); }

void TFormCambioIdioma2::FormCreate() {
  filling_ = true;
  ListSections();
  for (const QString& name : Languages()) idiomas_->addItem(name);
  filling_ = false;
  ShowCurrentLanguage();
}

void TFormCambioIdioma2::ShowCurrentLanguage() {
  const QString current = platform::ToQString(FieldText(Settings().LanguageName));
  labIdioma_->setText(current);
  const int at = idiomas_->findText(current, Qt::MatchFixedString);
  // With no match, the combo keeps whatever item it showed before.
  if (at >= 0) idiomas_->setCurrentIndex(at);
}

void TFormCambioIdioma2::ListSections() {
  filling_ = true;
  secciones_->clear();
  for (const std::string& section : platform::IniFile(LanguageEditorPath()).Sections()) {
    secciones_->addItem(platform::ToQString(section));
  }
  // With no index, no section shows as chosen until the user picks one. CurrentSection keeps its
  // value.
  secciones_->setCurrentIndex(-1);
  filling_ = false;
}

void TFormCambioIdioma2::SetColumnTitles() {
  editor_->setHorizontalHeaderLabels({Text(SElemento), Text(STexto)});
}

void TFormCambioIdioma2::ComboBoxSeccionesChange() {
  if (filling_) return;
  // If the open section cannot be written, its rows stay in the table and the new section is not
  // loaded.
  if (!GuardarSeccion()) return;
  editor_->setRowCount(0);
  std::string section;
  // A section name that cannot be converted leaves the table empty and CurrentSection unchanged,
  // so the next save writes nothing.
  if (!TakeTypedText(secciones_->currentText(), section)) return;
  CurrentSection = section;
  const auto rows = platform::IniFile(LanguageEditorPath()).ReadSection(CurrentSection);
  // Rows are sized first so that each setItem fills an existing row. Every row gets both cells,
  // which BRecuperarClick relies on.
  editor_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // The keys are the file's: shown, never edited.
    auto* key = new QTableWidgetItem(platform::ToQString(rows[r].first));
    key->setFlags(key->flags() & ~Qt::ItemIsEditable);
    editor_->setItem(static_cast<int>(r), 0, key);
    editor_->setItem(static_cast<int>(r), 1, new QTableWidgetItem(platform::ToQString(rows[r].second)));
  }
}

void TFormCambioIdioma2::ComboBoxIdiomasChange() {
  if (filling_) return;
  std::string chosen;
  if (!TakeTypedText(idiomas_->currentText(), chosen)) {
    ShowCurrentLanguage();
    return;
  }
  // A longer name would be cut into the name of another file.
  if (chosen.size() > kLanguageNameLength) {
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SNombreIdiomaLargo, chosen), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    ShowCurrentLanguage();
    return;
  }
  // The open section goes into the file of the language left.
  if (!GuardarSeccion()) {
    ShowCurrentLanguage();
    return;
  }
  // The rows are cleared before the language changes, so the closing GuardarSeccion has no entries
  // and writes nothing into the new file.
  editor_->setRowCount(0);
  // The name must be set before OpenLanguageFile and ListSections, because both read the path that
  // LanguageEditorPath builds from it.
  SetField(Settings().LanguageName, chosen);
  labIdioma_->setText(platform::ToQString(chosen));
  OpenLanguageFile();
  ListSections();
  // Nothing to write now: every window speaks the new language.
  static_cast<void>(GuardarSeccion());
}

void TFormCambioIdioma2::BRecuperarClick() {
  const int row = editor_->currentRow();
  if (row < 0 || !editor_->item(row, 0)) return;
  std::string key;
  if (!TakeTypedText(editor_->item(row, 0)->text(), key)) return;
  // The text is read again from the file, so only this row's edit is undone. The row is not saved
  // until the next GuardarSeccion.
  const std::optional<std::string> text = platform::IniFile(LanguageEditorPath()).Find(CurrentSection, key);
  editor_->item(row, 1)->setText(platform::ToQString(text.value_or(std::string())));
}

void TFormCambioIdioma2::BSalirClick() {
  platform::BusyCursor busy;
  // A failed write keeps the dialog open with its rows, and the settings are not saved.
  if (!GuardarSeccion()) return;
  static_cast<void>(SaveSettings(SettingsMode::ProgramWide));
  // The data set's own settings are written only while data are loaded and the main window exists.
  if (Model().DataLoaded && MainForm) static_cast<void>(MainForm->FileCommands().SaveDataSetSettings());
  reject();
}

bool TFormCambioIdioma2::GuardarSeccion() {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int row = 0; row < editor_->rowCount(); ++row) {
    const QTableWidgetItem* key = editor_->item(row, 0);
    const QTableWidgetItem* value = editor_->item(row, 1);
    // Rows without a key are skipped, so an empty table yields no entries.
    if (!key || key->text().isEmpty()) continue;
    std::pair<std::string, std::string> entry;
    if (!TakeTypedText(key->text(), entry.first) || !TakeTypedText(value ? value->text() : QString(), entry.second)) {
      // The text cell of the row that could not be converted becomes current, so the user sees
      // where the save stopped.
      editor_->setCurrentCell(row, 1);
      return false;
    }
    entries.push_back(std::move(entry));
  }
  const std::string path = LanguageEditorPath();
  // Without a chosen section or any rows, nothing is written, but the texts are still reloaded and
  // the windows translated.
  if (!CurrentSection.empty() && !entries.empty()) {
    if (!platform::IniFile(path).WriteStrings(CurrentSection, entries)) {
      // errno is read right after the failed write, before later calls can change it.
      const std::string reason = storage::FailureReason(errno);
      platform::UI().ShowMessage(AttentionTitle, FormatMessage(SIdiomaNoEscrito, ShownFileName(path)) + reason,
                                 platform::MessageIcon::Stop, platform::MessageButtons::Ok);
      return false;
    }
  }
  // The texts as the file now holds them, everywhere they show.
  OpenLanguageFile();
  TranslateForm(*this);
  SetColumnTitles();
  ReloadSharedTitles();
  ReloadDayNames();
  ReloadTimetableHeaderWords();
  if (MainForm) {
    MainForm->FormActivate();
    // The solution window is translated only while the data workspace exists and a solution is
    // present.
    if (DataWorkspaceWindow* data = MainForm->MarcoDatos()) {
      TranslateForm(*data->Widget());
      data->PonerTextos();
      SolutionWorkspaceWindow* solution = MainForm->MarcoSoluc();
      if (Model().SolutionPresent && solution) {
        TranslateForm(*solution->Widget());
        solution->TraducirInformes();
      }
    }
  }
  return true;
}
