/*
 * Builds the modal session search form and turns what is typed into a SessionSearch. RowsOf turns
 * the model's subject-name, teacher, group and room records into sorted rows of text. Each
 * SessionLookupBox puts the first column of those rows in its drop-down and shows every column in
 * a list dialog, whose pick becomes the box's text. Search trims each text, cuts it to its limit
 * and converts it with TakeTypedText. Run shows the form and reads it only after OK, and
 * RunIntoSessionTexts also copies the result into SessionTexts.
 */
#include "solution/session_search_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/qt/qt_text.h"
#include "solution/rules/session_texts.h"
#include "widgets/typed_text.h"

namespace {

// Captions of the four list dialogs, resolved by MessageText only when a list opens.
// SessionLookupBox keeps a reference to its key, and these namespace-scope objects outlive every
// box.
const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");

// The rows a lookup offers: the columns of each row, the abbreviation first.
using LookupRows = std::vector<std::vector<std::string>>;

// Reads at most `count` records and never past records.size(): a count of 5 over three records
// reads three. Records whose ID is NoEntry are skipped. `columns` gives each row's texts, and
// callers put the abbreviation first because the drop-down shows only row.front().
template <typename Record, typename Columns>
LookupRows RowsOf(const std::vector<Record>& records, int count, Columns&& columns) {
  LookupRows rows;
  for (int i = 0; i < count && i < static_cast<int>(records.size()); ++i) {
    if (records[i].ID == NoEntry) continue;
    rows.push_back(columns(records[i]));
  }
  // In the order of the abbreviations, as the lists show them.
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

// A lookup box with its list: the abbreviation typed, or picked from the
// drop-down, or from a dialog that shows the table's columns.
class SessionLookupBox : public QWidget {
 public:
  // Item 0 is empty and selected, so the box starts blank. NoInsert keeps typed text out of the
  // list. Ten characters is also the cut Search applies to these boxes.
  SessionLookupBox(QWidget* parent, const char* name, const MessageKey& caption, QStringList titles, LookupRows rows)
      : QWidget(parent), caption_(caption), titles_(std::move(titles)), rows_(std::move(rows)) {
    setObjectName(QString::fromLatin1(name));
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->lineEdit()->setMaxLength(10);
    combo_->addItem(QString());
    // Only the abbreviation goes into the drop-down. Each row has at least one column, because
    // every lambda passed to RowsOf returns one.
    for (const auto& row : rows_) combo_->addItem(platform::ToQString(row.front()));
    combo_->setCurrentIndex(0);
    combo_->setMinimumWidth(120);
    auto* list = new QToolButton(this);
    list->setObjectName(QStringLiteral("BLista"));
    list->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(combo_, 1);
    layout->addWidget(list);
    // The "..." button opens the list dialog on the same rows the drop-down holds.
    connect(list, &QToolButton::clicked, this, [this] { ShowList(); });
  }

  QString Text() const { return combo_->currentText(); }
  void SetText(const QString& text) { combo_->setEditText(text); }
  QString ListCaption() const { return platform::ToQString(MessageText(caption_)); }

 private:
  // The dialog lives on the stack and owns the table and buttons, so all of them go when this
  // method returns. A cell is set only where both a title and a row column exist. OK, or a double
  // click on a cell, accepts the dialog; Cancel leaves the box's text as it was.
  void ShowList() {
    QDialog dialog(this);
    dialog.setWindowTitle(ListCaption());
    auto* table = new QTableWidget(static_cast<int>(rows_.size()), titles_.size(), &dialog);
    table->setHorizontalHeaderLabels(titles_);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
      for (int c = 0; c < titles_.size() && c < static_cast<int>(rows_[r].size()); ++c) {
        table->setItem(r, c, new QTableWidgetItem(platform::ToQString(rows_[r][c])));
      }
    }
    table->resizeColumnsToContents();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(420, 360);
    // With no current row, OK changes nothing. Otherwise column 0 holds the abbreviation, and
    // every row has it.
    if (dialog.exec() == QDialog::Accepted && table->currentRow() >= 0) {
      SetText(table->item(table->currentRow(), 0)->text());
    }
  }

  // A reference, not a copy: the key passed to the constructor must outlive the box.
  const MessageKey& caption_;
  QStringList titles_;
  LookupRows rows_;
  QComboBox* combo_;
};

TFormBuscarSesion::TFormBuscarSesion(QWidget* owner) : Form(owner, "FormBuscarSesion", "Buscar sesion") {
  const TimetableModel& model = Model();
  // Generic, so one converter serves the text fields of every record type passed to it.
  const auto text = [](auto& field) { return std::string(FieldText(field)); };
  LBuscar = Named<QLabel>(this, "LBuscar", "Buscar una sesión con las siguientes características:");
  wwDBLookupComboDlgNomAsg =
      new SessionLookupBox(this, "wwDBLookupComboDlgNomAsg", SListaNomAsig, {"ABREV", "NOMBRE"},
                           RowsOf(model.SubjectNames, model.SubjectNameCount, [&](const SubjectNameRecord& r) {
                             return std::vector<std::string>{text(r.ABREV), text(r.NOMBRE)};
                           }));
  wwDBLookupComboDlgProfes =
      new SessionLookupBox(this, "wwDBLookupComboDlgProfes", SListaProf, {"ABREV", "NOMBRE"},
                           RowsOf(model.Teachers, model.TeacherCount, [&](const EntityRecord& r) {
                             return std::vector<std::string>{text(r.ABREV), text(r.NOMBRE)};
                           }));
  // Groups list four columns, but only the abbreviation is typed or picked into the box.
  wwDBLookupComboDlgGrupos = new SessionLookupBox(
      this, "wwDBLookupComboDlgGrupos", SListaGrup, {"ABREV", "NIVEL", "CURSO", "GRUPO"},
      RowsOf(model.Groups, model.GroupCount, [&](const EntityRecord& r) {
        return std::vector<std::string>{text(r.ABREV), text(r.NIVEL), text(r.CURSO), text(r.GRUPO)};
      }));
  // Rooms have a single column, so their list dialog shows the abbreviation alone.
  wwDBLookupComboDlgAulas = new SessionLookupBox(this, "wwDBLookupComboDlgAulas", SListaAulas, {"ABREV"},
                                                 RowsOf(model.Rooms, model.RoomCount, [&](const EntityRecord& r) {
                                                   return std::vector<std::string>{text(r.ABREV)};
                                                 }));
  EdSesion = Named<QLineEdit>(this, "EdSesion");
  // Four characters, which is also the cut Search applies to the length.
  EdSesion->setMaxLength(4);
  EdSesion->setFixedWidth(60);
  BOK = Named<QPushButton>(this, "BOK", "OK");
  BCancelar = Named<QPushButton>(this, "BCancelar", "Cancelar");
  BOK->setDefault(true);

  auto* grid = new QGridLayout;
  // Parallel to `boxes` by index. The loop below reads five entries from each, so a new row needs
  // an entry in both arrays and a new count.
  const std::pair<const char*, const char*> captions[] = {
      {"LAsig", "Asig:"}, {"LProf", "Prof:"}, {"LGrupo", "Grupo:"}, {"LAula", "Aula:"}, {"LSesion", "Sesión:"}};
  QWidget* const boxes[] = {wwDBLookupComboDlgNomAsg, wwDBLookupComboDlgProfes, wwDBLookupComboDlgGrupos,
                            wwDBLookupComboDlgAulas, EdSesion};
  for (int row = 0; row < 5; ++row) {
    grid->addWidget(Named<QLabel>(this, captions[row].first, captions[row].second), row, 0);
    grid->addWidget(boxes[row], row, 1, Qt::AlignLeft);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BOK);
  buttons->addWidget(BCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LBuscar);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // The dialog takes the size its layout asks for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Only OK accepts, and Run reads the boxes only after acceptance.
  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The texts are read in a fixed order. The first text TakeTypedText refuses ends the chain, so the
// remaining boxes are not read and no search comes back. Example: "  ABC  " is trimmed to "ABC"
// and then cut to 10 characters, so nothing is lost.
std::optional<SessionSearch> TFormBuscarSesion::Search() const {
  const auto take = [](const QString& typed, int most, std::string& out) {
    if (!TakeTypedText(typed.trimmed().left(most), out)) return false;
    return true;
  };
  SessionSearch search;
  if (!take(wwDBLookupComboDlgNomAsg->Text(), 10, search.Subject) ||
      !take(wwDBLookupComboDlgProfes->Text(), 10, search.Teacher) ||
      !take(wwDBLookupComboDlgGrupos->Text(), 10, search.Group) ||
      !take(wwDBLookupComboDlgAulas->Text(), 10, search.Room) || !take(EdSesion->text(), 4, search.Length)) {
    return std::nullopt;
  }
  return search;
}

// Search runs only after OK. After Cancel, or after a refused text, the result is empty.
std::optional<SessionSearch> TFormBuscarSesion::Run(QWidget* owner) {
  auto dialog = CreateForm<TFormBuscarSesion>(owner);
  if (ShowModal(*dialog) != QDialog::Accepted) return std::nullopt;
  return dialog->Search();
}

// SessionTexts changes only when a search comes back. Cancel or a refused text leaves all five
// fields as they were.
std::optional<SessionSearch> TFormBuscarSesion::RunIntoSessionTexts(QWidget* owner) {
  std::optional<SessionSearch> search = Run(owner);
  if (search) {
    SessionTexts.Subject = search->Subject;
    SessionTexts.Teacher = search->Teacher;
    SessionTexts.Group = search->Group;
    SessionTexts.Room = search->Room;
    SessionTexts.Length = search->Length;
  }
  return search;
}
