// The page "Coment.": the data set's own comment, private to its file.
//
// What is typed goes into the model at once, so that saving, printing or
// closing while the page is still shown keeps it, and the data set counts
// as edited; a cleared memo leaves no comment. A character the code page
// lacks, or one past the comment's length, is refused as it is typed.
#include <QComboBox>
#include <QFontComboBox>
#include <QPlainTextEdit>

#include "dataentry/data_window.h"
#include "platform/qt/qt_text.h"
#include "shell/main_form.h"
#include "storage/open_data_set.h"
#include "widgets/typed_text.h"

void TMarcoDatos::ConnectComment() {
  // The memo holds what the model keeps: what the code page lacks or what
  // goes past the comment's length is refused where it is typed.
  RefuseUncodedCharacters(*memoComent_);
  LimitMemoLength(*memoComent_, static_cast<int>(DataCommentKept));
  connect(memoComent_, &QPlainTextEdit::textChanged, this, [this] { CommentTyped(); });
}

void TMarcoDatos::CommentTyped() {
  if (showingComment_) return;
  UnsavedEdits = true;
  std::string text;
  if (platform::FromQString(StoredMemoText(*memoComent_), text)) StoreComment(text);
}

void TMarcoDatos::TabComentShow() {
  ActiveDataSet = nullptr;
  EntityTable = nullptr;
  ActiveGrid = nullptr;
  ActualizarMenus();
  HideSidePanels();
  // Nothing on this page prints (the print command knows it from the page
  // shown); the next page change gives the font boxes back.
  if (MainForm) {
    MainForm->UpdateActions();
    MainForm->OvcFontComboBox()->hide();
    MainForm->OvcComboSizeFontBox()->hide();
  }
  ShowComment(CommentText());
  // A comment that ends with a line break shows no empty last line.
  if (QString text = memoComent_->toPlainText(); text.endsWith(QLatin1Char('\n'))) {
    text.chop(1);
    showingComment_ = true;
    memoComent_->setPlainText(text);
    showingComment_ = false;
  }
}

bool TMarcoDatos::TakeCommentText(std::string& text) { return TakeTypedText(StoredMemoText(*memoComent_), text); }

void TMarcoDatos::ShowComment(const std::string& text) {
  QString shown = platform::ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  showingComment_ = true;
  memoComent_->setPlainText(shown);
  showingComment_ = false;
}
