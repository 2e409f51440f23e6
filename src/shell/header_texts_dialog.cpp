/*
 * Builds the header texts dialog: four line edits for the header words and three tables whose
 * models read and write the global texts directly. TextTableModel turns a list of TextColumn
 * getters and setters into table columns. Its setData checks the typed text, cuts it to the
 * column's length, stores it through the setter and then calls the Edited hook. TextCellDelegate
 * limits each cell editor's length and characters through two custom roles that the model answers.
 * FormCreate reloads the words and day names from the language file and hides the half-hour rows
 * when half-hour mode is off. BOKClick checks the four words, stores them, and writes them with
 * the day names to the language file in one call, closing only when that write succeeds.
 */
#include "shell/header_texts_dialog.h"

#include <QAbstractTableModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "platform/ini_file.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/file_messages.h"
#include "storage/language_files.h"
#include "storage/settings_file.h"
#include "widgets/field_input.h"
#include "widgets/table_work.h"
#include "widgets/typed_text.h"

namespace {

// Column headings of the three tables, read from the dialog's own section.
const MessageKey SColNumero("CambioIdioma", "SColNumero", "N\xBA");
const MessageKey SColTexto("CambioIdioma", "SColTexto", "Texto");
const MessageKey SColHora("CambioIdioma", "SColHora", "Hora (hh:mm)");
const MessageKey SColDuracion("CambioIdioma", "SColDuracion", "Duraci\xF3n (mmm)");
// The %s receives the shown file name, and BOKClick appends the failure reason after the formatted
// text.
const MessageKey SIdiomaNoEscrito("SIdiomaNoEscrito", "No se ha podido escribir el archivo de idioma %s.");

// The most characters each text takes.
constexpr int kWordLength = 20;
constexpr int kDayNameLength = 20;
constexpr int kRowTextLength = 15;
// Five characters fit an "hh:mm" start time, and three fit the "mmm" minutes of a duration.
constexpr int kStartTimeLength = 5;
constexpr int kDurationLength = 3;

// Private roles through which the delegate asks the model for a column's length limit and allowed
// characters. Offsets above Qt::UserRole keep them apart from Qt's own roles.
constexpr int kMaxLengthRole = Qt::UserRole + 1;
constexpr int kKeysRole = Qt::UserRole + 2;

// A text kept as a length byte and its characters.
std::string CountedText(const char* text, uint8_t length, std::size_t size) {
  // Takes the smallest of the stored length byte, the characters before the first NUL and size -
  // 1. For example, a 6-byte field holding "8:30" with a length byte of 9 gives min(9, 4, 5) = 4
  // characters.
  return std::string(text, std::min<std::size_t>({length, strnlen(text, size), size - 1}));
}

template <std::size_t N>
void SetCountedText(char (&field)[N], uint8_t& length, const std::string& text) {
  SetField(field, text);
  // The length byte is measured from the field after SetField has stored the text, so it counts
  // what the field actually holds rather than the text passed in.
  length = static_cast<uint8_t>(strnlen(field, N));
}

// One column of a table bound to texts in memory: read and written in
// place, cell by cell.
struct TextColumn {
  // Null for the per-day columns: their header shows nothing and Title falls back to "Texto".
  const MessageKey* heading;
  int maxLength;  // 0: read-only
  // A null setter makes the column read-only: flags withholds ItemIsEditable and setData refuses
  // writes.
  std::function<std::string(int row)> get;
  std::function<void(int row, const std::string& text)> set;
  const char* keys = nullptr;  // the characters it takes, when restricted
};

class TextTableModel : public QAbstractTableModel {
 public:
  TextTableModel(int rows, std::vector<TextColumn> columns, QObject* parent)
      : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns)) {}

  // Called after a cell was changed by the user.
  std::function<void(int row, int column)> Edited;

  // The table is flat, so any valid parent has no rows or columns beneath it.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TextColumn& column = columns_[index.column()];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: return platform::ToQString(column.get(index.row()));
      case kMaxLengthRole: return column.maxLength;
      // An empty string means any character, which is how the delegate's key filter reads it.
      case kKeysRole: return column.keys ? QString::fromLatin1(column.keys) : QString();
      default: return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    // Only edits write; display-role or custom-role writes are refused.
    if (!index.isValid() || role != Qt::EditRole) return false;
    const TextColumn& column = columns_[index.column()];
    if (!column.set) return false;
    std::string text;
    // TakeFieldText can refuse the text and names the column by Title in its message. Nothing is
    // stored in that case.
    if (!TakeFieldText(value.toString(), text, Title(index.column()))) return false;
    // The text is cut to the column's limit here as well, so a value set without the delegate's
    // editor still fits the field.
    text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(column.maxLength)));
    column.set(index.row(), text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    // The hook runs after the setter, so a listener such as the day-name labels reads the new
    // text.
    if (Edited) Edited(index.row(), index.column());
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columns_[index.column()].set) flags |= Qt::ItemIsEditable;
    return flags;
  }

  // The column's name in a message: its heading, or the "Texto" of the
  // day columns that have none.
  std::string Title(int column) const {
    const MessageKey* heading = columns_[static_cast<std::size_t>(column)].heading;
    return MessageText(heading ? *heading : SColTexto);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Only horizontal display headings are given; the vertical header is hidden by MakeTable.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    const MessageKey* heading = columns_[section].heading;
    return heading ? platform::ToQString(MessageText(*heading)) : QVariant();
  }

 private:
  int rows_;
  std::vector<TextColumn> columns_;
};

// Cell editors that take no more than the column holds, and only the
// characters it takes: a key it does not take is dropped, a paste or a drop
// it cannot hold whole is refused with a message that names the column.
class TextCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // Only a QLineEdit editor gets the length limit and key filter; any other editor is returned
    // as Qt made it.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setMaxLength(index.data(kMaxLengthRole).toInt());
      std::string keys;
      static_cast<void>(platform::FromQString(index.data(kKeysRole).toString(), keys));
      // A key passes when the column has no character set or the key is in it. In the Hora column,
      // for example, "7" and ":" pass but "a" is dropped.
      auto* filter = new FieldKeyFilter(
          line,
          [keys](char& key) { return keys.empty() || keys.find(key) != std::string::npos; },
          {}, false);
      std::string title;
      static_cast<void>(platform::FromQString(
          index.model()->headerData(index.column(), Qt::Horizontal).toString(), title));
      // The per-day columns have no heading, so their editors name the column "Texto".
      filter->SetTitle(title.empty() ? MessageText(SColTexto) : title);
    }
    return editor;
  }
};

QTableView* MakeTable(QWidget* owner, const char* name, TextTableModel* model) {
  auto* table = Named<QTableView>(owner, name);
  // Reparenting makes the table own the model, so Qt deletes the model together with the table.
  model->setParent(table);
  table->setModel(model);
  table->setItemDelegate(new TextCellDelegate(table));
  table->verticalHeader()->hide();
  // Each row is the font height plus 6 pixels.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Typing any key in a selected cell starts editing it, as well as a double click or the edit
  // key.
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  return table;
}

}  // namespace

TFormCambioIdioma::TFormCambioIdioma(QWidget* owner) : Form(owner, "FormCambioIdioma", "Cambio de idioma") {
  // The four words.
  auto* words = new QGridLayout;
  static const char* const kLabelNames[4] = {"LHorario", "LProf", "LGrup", "LAula"};
  static const char* const kLabelTexts[4] = {"Horario:", "Profesor:", "Grupo:", "Aula:"};
  static const char* const kEditNames[4] = {"EdHorario", "EdProf", "EdGrup", "EdAula"};
  for (int i = 0; i < 4; ++i) {
    auto* label = Named<QLabel>(this, kLabelNames[i], kLabelTexts[i]);
    // Each edit's key filter is titled with its label text minus the final colon, so "Horario:"
    // becomes "Horario".
    edits_[i] = Named<QLineEdit>(this, kEditNames[i]);
    // A word longer than it keeps, or of two lines, is refused when pasted.
    edits_[i]->setMaxLength(kWordLength);
    (new FieldKeyFilter(edits_[i], {}, {}, false))->SetTitle(std::string(kLabelTexts[i], std::strlen(kLabelTexts[i]) - 1));
    label->setBuddy(edits_[i]);
    // Two word pairs per grid row: i = 3 goes to row 3 / 2 = 1, label in column 2 and edit in
    // column 3.
    words->addWidget(label, i / 2, (i % 2) * 2);
    words->addWidget(edits_[i], i / 2, (i % 2) * 2 + 1);
  }

  // The day names: rows 1 to 7.
  auto* days = new TextTableModel(
      7,
      {{&SColNumero, 0, [](int row) { return std::to_string(row + 1); }, nullptr},
       {&SColTexto, kDayNameLength, [](int row) { return std::string(FieldText(DayNames[row])); },
        [](int row, const std::string& text) { SetField(DayNames[row], text); }}},
      this);
  // Editing a day name refreshes the labels above the per-day table at once.
  days->Edited = [this](int, int) { ShowDayNames(); };
  tableDias_ = MakeTable(this, "OvcTableDias", days);
  tableDias_->setColumnWidth(0, 40);
  tableDias_->setColumnWidth(1, 150);

  // The forty half-hour rows.
  auto* hours = new TextTableModel(
      HourRowCount,
      {{&SColNumero, 0, [](int row) { return std::string(FieldText(Settings().HourRows[row].Number)); }, nullptr},
       {&SColTexto, kRowTextLength, [](int row) { return std::string(FieldText(Settings().HourRows[row].RowText)); },
        [](int row, const std::string& text) { SetField(Settings().HourRows[row].RowText, text); }},
       {&SColHora, kStartTimeLength,
        [](int row) {
          // The start time and the duration are stored as counted texts, a length byte plus
          // characters, read through CountedText and written through SetCountedText.
          const HourRow& hour = Settings().HourRows[row];
          return CountedText(hour.StartTime, hour.StartLength, sizeof hour.StartTime);
        },
        [](int row, const std::string& text) {
          HourRow& hour = Settings().HourRows[row];
          SetCountedText(hour.StartTime, hour.StartLength, text);
        },
        "0123456789:"},
       {&SColDuracion, kDurationLength,
        [](int row) {
          const HourRow& hour = Settings().HourRows[row];
          return CountedText(hour.Duration, hour.DurationLength, sizeof hour.Duration);
        },
        [](int row, const std::string& text) {
          HourRow& hour = Settings().HourRows[row];
          SetCountedText(hour.Duration, hour.DurationLength, text);
        },
        "0123456789"}},
      this);
  tableHoras_ = MakeTable(this, "OvcTableHoras", hours);
  tableHoras_->setColumnWidth(0, 40);
  tableHoras_->setColumnWidth(1, 130);
  tableHoras_->setColumnWidth(2, 100);
  tableHoras_->setColumnWidth(3, 110);

  // The text of every row on every day, under the day names.
  std::vector<TextColumn> dayHourColumns = {
      {&SColNumero, 0, [](int row) { return std::string(FieldText(Settings().HourRows[row].Number)); }, nullptr}};
  // Adds one column per day, each capturing its day by value. Their null heading leaves the header
  // empty, so the header is hidden and the day labels take its place.
  for (int day = 0; day < 7; ++day) {
    dayHourColumns.push_back(
        {nullptr, kRowTextLength, [day](int row) { return std::string(FieldText(Settings().DayHourTexts[day][row])); },
         [day](int row, const std::string& text) { SetField(Settings().DayHourTexts[day][row], text); }});
  }
  tableDiasHoras_ = MakeTable(this, "OvcTableDiasHoras", new TextTableModel(HourRowCount, dayHourColumns, this));
  tableDiasHoras_->horizontalHeader()->hide();
  constexpr int kNumberWidth = 40;
  constexpr int kDayWidth = 90;
  tableDiasHoras_->setColumnWidth(0, kNumberWidth);
  for (int day = 0; day < 7; ++day) tableDiasHoras_->setColumnWidth(day + 1, kDayWidth);

  static const char* const kDayLabelNames[7] = {"LLunes", "LMartes", "LMiercoles", "LJueves",
                                                "LViernes", "LSabado", "LDomingo"};
  auto* dayLabels = new QHBoxLayout;
  dayLabels->setSpacing(0);
  // The leading space of the number column's width plus the table frame lines the first day label
  // up over the first day column.
  dayLabels->addSpacing(kNumberWidth + tableDiasHoras_->frameWidth());
  for (int day = 0; day < 7; ++day) {
    // They show the day names in memory, not a design text.
    dayLabels_[day] = Named<QLabel>(this, kDayLabelNames[day]);
    dayLabels_[day]->setFixedWidth(kDayWidth);
    dayLabels_[day]->setAlignment(Qt::AlignCenter);
    dayLabels->addWidget(dayLabels_[day]);
  }
  dayLabels->addStretch();

  ok_ = Named<QPushButton>(this, "BOK", "&Aceptar");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &TFormCambioIdioma::BOKClick);

  auto* lists = new QGridLayout;
  lists->addWidget(Named<QLabel>(this, "LDias", "DIAS"), 0, 0);
  lists->addWidget(tableDias_, 1, 0);
  lists->addWidget(Named<QLabel>(this, "LHoras", "HORAS"), 0, 1);
  lists->addWidget(tableHoras_, 1, 1);
  lists->setColumnStretch(1, 1);
  tableDias_->setMinimumWidth(200);
  tableHoras_->setMinimumWidth(400);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(words);
  layout->addLayout(lists, 1);
  layout->addLayout(dayLabels);
  layout->addWidget(tableDiasHoras_, 1);
  layout->addLayout(buttons);
  resize(800, 640);

  // FormCreate runs last because it fills the edits, labels and row visibility built above.
  FormCreate();
}

int TFormCambioIdioma::Run(QWidget* owner) {
  const std::unique_ptr<TFormCambioIdioma> dialog = CreateForm<TFormCambioIdioma>(owner);
  // The return value is the result from ShowModal.
  return ShowModal(*dialog);
}

void TFormCambioIdioma::FormCreate() {
  // The words and day names of the language file replace those the settings
  // file brought.
  ReloadTimetableHeaderWords();
  for (int i = 0; i < 4; ++i) {
    // The edits show the words as ReloadTimetableHeaderWords just left them in Settings.
    edits_[i]->setText(platform::ToQString(FieldText(Settings().TimetableHeaderWords[i])));
  }
  ReloadDayNames();
  ShowDayNames();
  // Without half hours only the whole hours are edited.
  const bool halfHours = Model().Parameters.HalfHourMode != 0;
  // The odd rows (1, 3, 5, …) are the half-hour rows. Both tables hide them together, so the rows
  // of the two tables stay in step.
  for (int row = 1; row < HourRowCount; row += 2) {
    tableHoras_->setRowHidden(row, !halfHours);
    tableDiasHoras_->setRowHidden(row, !halfHours);
  }
}

void TFormCambioIdioma::ShowDayNames() {
  for (int day = 0; day < 7; ++day) dayLabels_[day]->setText(platform::ToQString(FieldText(DayNames[day])));
}

void TFormCambioIdioma::BOKClick() {
  // Every word is checked before anything is stored or written.
  std::array<std::string, 4> words;
  for (int i = 0; i < 4; ++i) {
    // When TakeTypedText refuses a word, focus goes to that edit and nothing has been stored yet.
    if (!TakeTypedText(edits_[i]->text(), words[i])) {
      edits_[i]->setFocus();
      return;
    }
    // Each word is cut to kWordLength, 20 characters, before it is stored.
    words[i].resize(std::min<std::size_t>(words[i].size(), kWordLength));
  }
  // The eleven words go into the language file in one save, so that it
  // holds either the old words or the new ones.
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 4; ++i) {
    SetField(Settings().TimetableHeaderWords[i], words[i]);
    entries.emplace_back(TimetableHeaderWordKey(i).Key, words[i]);
  }
  // The day names come from memory as the day table left them, and are saved next to the four
  // words.
  for (int day = 0; day < 7; ++day) entries.emplace_back(DayNameKey(day).Key, FieldText(DayNames[day]));
  const platform::LoadedIniFile* current = LanguageFile();
  // The file written is the loaded language file when there is one, otherwise the path
  // LanguageFilePath gives.
  platform::IniFile file(current ? current->Path() : LanguageFilePath());
  if (!file.WriteStrings(MessageSection, entries)) {
    // errno is read straight after the failed write, before the message calls can change it.
    const std::string reason = storage::FailureReason(errno);
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SIdiomaNoEscrito, ShownFileName(file.Path())) + reason,
                               platform::MessageIcon::Stop, platform::MessageButtons::Ok);
    return;
  }
  // The language file is set to the path just written, so later look-ups read the new words.
  SetLanguageFile(file.Path());
  accept();
}
