/*
 * A modal dialog that lists the teachers read for the attendance export in a grid with a check
 * column, lets the user mark them one by one or all at once, and sends them with a course and a
 * delete-old option through exchange::ExportToAttendanceService. AttendanceTeacherModel holds a
 * reference to the form's teachers_, so marks set in the grid and by MarkAll land in the same
 * vector the export reads. Run reads the settings before building the form, FormCreate fills the
 * vector, and reject closes only while waits_, the counter handed to NetworkWait, is 0.
 */
#include "exchange/attendance_export_form.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <array>

#include "engine/model/message_lookup.h"
#include "exchange/network_wait.h"
#include "platform/dbase_error.h"
#include "platform/qt/qt_text.h"
#include "storage/file_messages.h"
#include "widgets/typed_text.h"

namespace {

// The grid's column titles, turned into text once when the model is built.
const MessageKey SMarca("SMarca", "Marca");
const MessageKey SAbrev("SAbrev", "Abrev");
const MessageKey SNombre("SNombre", "Nombre");
// The department's title is the print selection's label of it.
const MessageKey BDepartamento("SelecImprimir", "BDepartamento", "Departamento");

// One order serves as the model's column index and as the index into kWidths and titles_: Num 0 to
// Depart 4, ColumnCount 5.
enum Column { Num, Check, Abrev, Nombre, Depart, ColumnCount };

// The columns' widths in characters of the widest kind: digits, a box,
// abbreviations in capitals, then names and departments, which may run on.
constexpr std::array<int, ColumnCount> kWidths = {6, 5, 10, 40, 35};

}  // namespace

// The teachers as the grid shows them; only the mark can be changed.
class AttendanceTeacherModel : public QAbstractTableModel {
 public:
  // Holds a reference to the vector, so the vector must outlive the model; replacing or marking
  // teachers goes through that same vector.
  AttendanceTeacherModel(std::vector<exchange::AttendanceTeacher>& teachers, QObject* parent)
      : QAbstractTableModel(parent), teachers_(teachers) {
    titles_ = {QStringLiteral("N\u00BA"), platform::ToQString(MessageText(SMarca)),
               platform::ToQString(MessageText(SAbrev)), platform::ToQString(MessageText(SNombre)),
               platform::ToQString(MessageText(BDepartamento))};
  }

  // A flat table: a valid parent has no children.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(teachers_.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : ColumnCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    // Guards against rows beyond the vector.
    if (!index.isValid() || index.row() >= rowCount({})) return {};
    const exchange::AttendanceTeacher& teacher = teachers_[static_cast<std::size_t>(index.row())];
    // The check column answers only CheckStateRole, so it shows a box and no text.
    if (index.column() == Check) {
      if (role == Qt::CheckStateRole) return teacher.Marked ? Qt::Checked : Qt::Unchecked;
      return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == Num) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
      case Num: return static_cast<qulonglong>(teacher.Record);
      case Abrev: return platform::ToQString(teacher.Abbrev);
      case Nombre: return platform::ToQString(teacher.Name);
      case Depart: return platform::ToQString(teacher.Department);
      default: return {};
    }
  }

  // Only check-state edits of the check column are accepted; any state other than Qt::Checked,
  // partly checked included, unmarks the teacher.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || index.column() != Check || role != Qt::CheckStateRole) return false;
    teachers_[static_cast<std::size_t>(index.row())].Marked =
        static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the check column is checkable; no column gets ItemIsEditable, so the other cells stay
    // read-only.
    if (index.isValid() && index.column() == Check) flags |= Qt::ItemIsUserCheckable;
    return flags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Vertical headers, other roles and sections out of range go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
      return QAbstractTableModel::headerData(section, orientation, role);
    }
    return titles_[static_cast<std::size_t>(section)];
  }

  // Assigns into the referenced vector, the form's teachers_, between the reset calls so attached
  // views drop their old rows.
  void Replace(std::vector<exchange::AttendanceTeacher> teachers) {
    beginResetModel();
    teachers_ = std::move(teachers);
    endResetModel();
  }

  // Every row's mark changed at once.
  void Changed() {
    // One signal spans the check column from the first row to the last; it is skipped on an empty
    // list, where the last row would be -1.
    if (!teachers_.empty()) emit dataChanged(index(0, Check), index(rowCount({}) - 1, Check), {Qt::CheckStateRole});
  }

 private:
  std::vector<exchange::AttendanceTeacher>& teachers_;
  std::array<QString, ColumnCount> titles_;
};

TFormExportarTemvoControl::TFormExportarTemvoControl(QWidget* owner)
    : Form(owner, "FormExportarTemvoControl", "Exportar profesores a TemvoControl") {
  model_ = new AttendanceTeacherModel(teachers_, this);
  content_ = new QWidget(this);
  grid_ = Named<QTableView>(content_, "gridProfes");
  grid_->setModel(model_);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  const QFontMetrics metrics = grid_->fontMetrics();
  // Width is the column's character count in its widest character plus 12 pixels: 10 'M's for
  // Abrev, 6 '0's for Num, 'n' for the rest; the last column then stretches to fill the grid.
  for (int column = 0; column < ColumnCount; ++column) {
    const int characters = kWidths[static_cast<std::size_t>(column)];
    const QChar widest = column == Abrev ? QLatin1Char('M') : column == Num ? QLatin1Char('0') : QLatin1Char('n');
    grid_->setColumnWidth(column, metrics.horizontalAdvance(QString(characters, widest)) + 12);
  }
  grid_->horizontalHeader()->setStretchLastSection(true);

  courseLabel_ = Named<QLabel>(content_, "LCurso", "Curso:");
  course_ = Named<QLineEdit>(content_, "EdCurso");
  course_->setText(QStringLiteral("2014"));
  course_->setMaximumWidth(120);
  courseLabel_->setBuddy(course_);
  deleteOld_ = Named<QCheckBox>(content_, "CBBorrarAntiguo", "Borrar contenido antigüo");
  markAll_ = Named<QPushButton>(content_, "BMarcarTodos", "Marcar todos");
  unmarkAll_ = Named<QPushButton>(content_, "BDesmarcarTodos", "Desmarcar todos");
  export_ = Named<QPushButton>(content_, "BExportar", "Exportar");
  cancel_ = Named<QPushButton>(content_, "BCancelar", "Cancelar");
  // Auto-default is turned off on the other buttons so Enter keeps going to Export.
  export_->setDefault(true);
  for (QPushButton* button : {markAll_, unmarkAll_, cancel_}) button->setAutoDefault(false);

  auto* marks = new QHBoxLayout;
  marks->addWidget(markAll_);
  marks->addWidget(unmarkAll_);
  marks->addStretch(1);
  auto* options = new QHBoxLayout;
  options->addWidget(courseLabel_);
  options->addWidget(course_);
  options->addSpacing(24);
  options->addWidget(deleteOld_);
  options->addStretch(1);
  options->addWidget(export_);
  options->addWidget(cancel_);
  auto* layout = new QVBoxLayout(content_);
  layout->addWidget(grid_, 1);
  layout->addLayout(marks);
  layout->addSpacing(6);
  layout->addLayout(options);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(content_);

  connect(markAll_, &QPushButton::clicked, this, &TFormExportarTemvoControl::BMarcarTodosClick);
  connect(unmarkAll_, &QPushButton::clicked, this, &TFormExportarTemvoControl::BDesmarcarTodosClick);
  connect(export_, &QPushButton::clicked, this, &TFormExportarTemvoControl::BExportarClick);
  // Cancel goes through reject, which the form overrides below.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 520);
  // Called last, once the model is attached to the grid, so the rows it loads show at once.
  FormCreate();
}

TFormExportarTemvoControl::~TFormExportarTemvoControl() = default;

int TFormExportarTemvoControl::Run(QWidget* owner) {
  // Without settings the dialog is never built and Run returns Rejected.
  if (!exchange::ReadAttendanceSettings()) return QDialog::Rejected;
  const std::unique_ptr<TFormExportarTemvoControl> form = CreateForm<TFormExportarTemvoControl>(owner);
  return ShowModal(*form);
}

void TFormExportarTemvoControl::FormCreate() {
  std::vector<exchange::AttendanceTeacher> teachers;
  // On a DbError the message is shown and an empty list replaces the model's rows, so the grid
  // opens empty.
  try {
    teachers = exchange::ReadAttendanceTeachers();
  } catch (const dbase::DbError& error) {
    storage::ShowStop(error.what());
  }
  model_->Replace(std::move(teachers));
}

void TFormExportarTemvoControl::MarkAll(bool marked) {
  for (exchange::AttendanceTeacher& teacher : teachers_) teacher.Marked = marked;
  model_->Changed();
}

void TFormExportarTemvoControl::BMarcarTodosClick() { MarkAll(true); }

void TFormExportarTemvoControl::BDesmarcarTodosClick() { MarkAll(false); }

void TFormExportarTemvoControl::BExportarClick() {
  std::string course;
  // When the typed course cannot be taken the press ends and the dialog stays open.
  if (!TakeTypedText(course_->text(), course)) return;
  // The settings are read again at each press; when they cannot be read nothing is sent.
  const std::optional<exchange::AttendanceSettings> settings = exchange::ReadAttendanceSettings();
  if (!settings) return;
  bool sent = false;
  {
    NetworkWait wait(*content_, waits_);
    sent = exchange::ExportToAttendanceService(*settings, teachers_, course, deleteOld_->isChecked(), wait);
  }
  // The dialog stays open when nothing was sent.
  if (sent) accept();
}

// The window's close button and Esc come here too (QDialog::closeEvent).
void TFormExportarTemvoControl::reject() {
  // While waits_ is not 0 the request is ignored and the dialog stays open.
  if (waits_ == 0) Form::reject();
}
