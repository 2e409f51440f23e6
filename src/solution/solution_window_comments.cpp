// The page "Comentarios": the private comment of the whole solution and the
// comment of one timetable (the note of a teacher, group or room, which the
// printed timetables can show), given to every timetable of the kind whose
// abbreviation the pattern "Aplicar a:" matches.
//
// The solution's comment goes into the model as it is typed. The note goes
// when the page is left (or the data set written), to the timetables the
// pattern matches then: while the user types, the pattern may still change.
// Either counts the data set as edited at once. A character the code page
// lacks is refused where it is typed or pasted, and neither memo takes more
// than the model keeps: what they show is what a save writes.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "engine/model/text_utilities.h"
#include "platform/qt/qt_text.h"
#include "solution/rules/solution_comments.h"
#include "solution/solution_window.h"
#include "storage/open_data_set.h"
#include "widgets/typed_text.h"

namespace {

// The pattern keeps 10 characters, an abbreviation's length.
constexpr int kPatternLength = 10;

}  // namespace

void TMarcoSoluc::BuildCommentPage() {
  auto* page = findChild<QWidget*>(QStringLiteral("TabComent"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(4, 4, 4, 4);
  column->addWidget(Named<QLabel>(page, "LComentSoluc", "Comentarios privados a toda la solución"));
  memoComent_ = Named<QPlainTextEdit>(page, "MemoComent");
  memoComent_->setTabChangesFocus(false);
  // Both scroll bars: lines are not wrapped.
  memoComent_->setLineWrapMode(QPlainTextEdit::NoWrap);
  column->addWidget(memoComent_, 3);
  column->addWidget(Named<QLabel>(page, "LComentHor",
                                  "Comentarios individuales a un horario (pueden aparecer al imprimir)"));
  memoComentIndiv_ = Named<QPlainTextEdit>(page, "MemoComentIndiv");
  memoComentIndiv_->setTabChangesFocus(false);
  column->addWidget(memoComentIndiv_, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(Named<QLabel>(page, "LAplicar", "Aplicar a:"));
  edAplicar_ = Named<QLineEdit>(page, "EdAplicar");
  edAplicar_->setMaxLength(kPatternLength);
  edAplicar_->setFixedWidth(edAplicar_->fontMetrics().horizontalAdvance(QLatin1Char('W')) * (kPatternLength + 2));
  row->addWidget(edAplicar_);
  row->addStretch(1);
  column->addLayout(row);

  for (QPlainTextEdit* memo : {memoComent_, memoComentIndiv_}) RefuseUncodedCharacters(*memo);
  LimitMemoLength(*memoComent_, static_cast<int>(SolutionCommentKept));
  LimitMemoLength(*memoComentIndiv_, static_cast<int>(EntityNoteKept));
  connect(memoComent_, &QPlainTextEdit::textChanged, this, [this] { CommentTyped(); });
  connect(memoComentIndiv_, &QPlainTextEdit::textChanged, this, [this] { NoteTyped(); });
  connect(edAplicar_, &QLineEdit::textEdited, this, [this] { commentShown_ = commentEdited_ = true; });
}

void TMarcoSoluc::TabComentShow() {
  HideSidePanels();
  CollapseEntityNotes();
  showingComment_ = true;
  memoComent_->setPlainText(ShownMemoText(SolutionCommentText()));
  memoComentIndiv_->setPlainText(ShownMemoText(EntityNoteText(entities_, currentEntity_)));
  const EntityRecord* shown = Model().GetEntity(entities_, currentEntity_);
  edAplicar_->setText(shown ? platform::ToQString(FieldText(shown->ABREV)) : QString());
  showingComment_ = false;
  commentShown_ = true;
  commentEdited_ = false;
  HideSidePanels();
}

void TMarcoSoluc::CommentTyped() {
  if (showingComment_) return;
  // Typed into, the page is shown again, whatever took the focus from it
  // meanwhile (a message about what was typed).
  commentShown_ = true;
  commentEdited_ = true;
  UnsavedEdits = true;
  std::string text;
  if (platform::FromQString(StoredMemoText(*memoComent_), text)) StoreSolutionComment(text);
}

void TMarcoSoluc::NoteTyped() {
  if (showingComment_) return;
  commentShown_ = true;
  commentEdited_ = true;
  UnsavedEdits = true;
}

void TMarcoSoluc::StoreComments() {
  if (!commentShown_ || !commentEdited_) return;
  commentEdited_ = false;
  std::string text, note, pattern;
  if (TakeTypedText(StoredMemoText(*memoComent_), text)) StoreSolutionComment(text);
  if (TakeTypedText(StoredMemoText(*memoComentIndiv_), note) && TakeTypedText(edAplicar_->text(), pattern)) {
    (void)ApplyEntityNote(entities_, note, pattern);
  }
  UnsavedEdits = true;
}

void TMarcoSoluc::TabComentExit() {
  StoreComments();
  commentShown_ = false;
}

void TMarcoSoluc::CommitPendingEdits() { StoreComments(); }
