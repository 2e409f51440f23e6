/*
 * Backs the print selection and page layout dialog. The constructor copies one CellLayouts entry
 * into the editor's text and flag fields. The band overrides from ElementBandEditor step BandTag
 * through placing, selecting and deleting header elements. Ok parses every text field before
 * writing any of them back. The parsing helpers read decimals typed with a comma or a point, and
 * DecimalText writes them back with a comma. Delete and Defaults write into the shared layout at
 * once, and Selection reads the same fields leniently, skipping any that do not parse.
 */
#include "reports/rules/page_layout_editor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/number_text.h"
#include "solution/rules/grid_modes.h"
#include "storage/settings_file.h"

namespace report {

namespace {

// Each MessageKey pairs a lookup name with its fallback text. The three refusal texts take the
// rejected field's text through %s in Ok.
const MessageKey SSinPapel("SSinPapel", "Elija un tama\xF1o de papel.");
const MessageKey SMedidaPapel("SMedidaPapel",
                              "\"%s\" no es una medida de papel v\xE1lida: escriba los mil\xEDmetros, de 1 a 10000 "
                              "(con coma o punto antes de los decimales).");
const MessageKey SColumnasPagina("SColumnasPagina",
                                 "\"%s\" no es un n\xFAmero de columnas v\xE1lido: escriba un n\xFAmero entero de 1 "
                                 "a 20.");
const MessageKey SMargenPagina("SMargenPagina",
                               "\"%s\" no es un margen v\xE1lido: escriba un n\xFAmero entero de mil\xEDmetros, de 0 a "
                               "1000.");
const MessageKey SNum("SNum", "N\xBA");
const MessageKey SAbrev("SAbrev", "Abrev");
const MessageKey SNombre("SNombre", "Nombre");
const MessageKey STutor("STutor", "Tutor:");

// The captions' endings of the six views (GridMode 1 to 6).
constexpr const char* kCaptionSuffixes[] = {
    "", " de profesores", " de grupos", " de horarios de aulas", " de horarios de profesores",
    " de horarios de grupos", " de horarios de aulas",
};

// The code a tag is written as (PageElementCodes, tags 1 to 10).
const char* CodeOfTag(int tag) { return tag >= 1 && tag <= PageElementCodeCount ? PageElementCodes[tag - 1].Code : ""; }

// Only spaces and tabs are stripped, so a trailing newline stays and makes both parsers refuse the
// text.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

// Tags 1 and 2 have no button, so the fixed product text and the centre's name can never be added
// from the dialog.
const std::array<PageElementButton, PageElementButtonCount> PageElementButtons = {{
    {"BTitulo", 3, "T\xEDtulo"},
    {"BPagina", 4, "P\xE1gina"},
    {"BNumero", 5, "N\xFAmero"},
    {"BAbrev", 6, "Abrev"},
    {"BNombre", 7, "Nombre"},
    {"BTNCG", 8, "Tur/Niv/Cur/Gru"},
    {"BDepartamento", 9, "Departamento"},
    {"BTutor", 10, "Tutor"},
}};

// Example: " 210,5 " is trimmed to "210,5", becomes "210.5", and gives 210.5. "1e3" stops at the
// 'e'. A lone "." or "-" is refused because it has no digits.
bool ParseDecimal(std::string_view text, double& value) {
  std::string number = Trimmed(text);
  if (number.empty() || number.size() > 40) return false;
  for (char& c : number) {
    if (c == ',') c = '.';
  }
  // Digits with at most one point, an optional sign in front: no exponents,
  // no infinities, no hexadecimal.
  int points = 0, digits = 0;
  // A sign is skipped only at index 0, so "+-1" fails at the '-'.
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    if ((c == '-' || c == '+') && i == 0) continue;
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (points > 1 || digits == 0) return false;
  return platform::ParseNumber(number, value);
}

// Unlike ParseDecimal, this takes no point or comma, so "2.0" is refused.
bool ParseWhole(std::string_view text, long& value) {
  const std::string number = Trimmed(text);
  if (number.empty() || number.size() > 18) return false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    // The size check makes a lone "-" or "+" fall through to the digit test and fail.
    if ((c == '-' || c == '+') && i == 0 && number.size() > 1) continue;
    if (c < '0' || c > '9') return false;
  }
  // strtol only sets errno on error, so it is cleared first. An 18-digit text that overflows long
  // then comes back as a refusal through ERANGE.
  errno = 0;
  value = std::strtol(number.c_str(), nullptr, 10);
  return errno == 0;
}

// The text is cut to 40 characters and strtol stops at the first non-digit, so "12abc" gives 12
// and "abc" gives 0. An overflowing value arrives as LONG_MAX or LONG_MIN and is clamped into
// int32_t.
int32_t LeadingNumber(std::string_view text) {
  const std::string number(text.substr(0, 40));
  const long value = std::strtol(number.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Example: 210.5 prints as "210.5000", loses its zeros to "210.5", and shows as "210,5". 297 goes
// through "297." to "297". Because "%.4f" always prints a point, the zero strip stops there: 0
// gives "0".
std::string DecimalText(double value) {
  std::string shown = platform::FormatReal("%.4f", value);
  // Without trailing zeros, and with the comma of the Spanish texts.
  shown.erase(shown.find_last_not_of('0') + 1);
  if (!shown.empty() && shown.back() == '.') shown.pop_back();
  for (char& c : shown) {
    if (c == '.') c = ',';
  }
  return shown;
}

// Layout() must be valid before LoadPageLayout. A stored paper index out of range becomes -1, so
// Ok refuses until a paper is picked. Any orientation but 1 is shown as portrait.
PageLayoutEditor::PageLayoutEditor(int view, int layoutIndex, std::string centreName, TextMeasurer& measurer)
    : ElementBandEditor(measurer), view_(view), layoutIndex_(layoutIndex), centreName_(std::move(centreName)) {
  const CellLayout& layout = Layout().Layout;
  LoadPageLayout();
  DrawLines = layout.DrawLines;
  Draft = layout.Draft;
  InColour = layout.InColour;
  AddComments = layout.AddComments;
  AddList = layout.AddList;
  OnePerSheet = layout.OnePerSheet;
  FitCellHeight = layout.FitCellHeight;
  PaperIndex = layout.PaperIndex >= 0 && layout.PaperIndex < PaperSizeCount ? layout.PaperIndex : -1;
  Orientation = layout.Orientation == 1 ? 1 : 0;
  // The stored size, even where it differs from the paper's.
  Width = DecimalText(layout.PaperWidth);
  Height = DecimalText(layout.PaperHeight);
  // Margins are shown through DecimalText, but Ok accepts only whole millimetres. A stored 12.5
  // shows as "12,5" and is refused until it is retyped.
  Columns = std::to_string(layout.Columns);
  MarginTop = DecimalText(layout.MarginTop);
  MarginLeft = DecimalText(layout.MarginLeft);
  MarginBottom = DecimalText(layout.MarginBottom);
  MarginRight = DecimalText(layout.MarginRight);
}

// layoutIndex_ is not range-checked here, so it must name an existing entry. The reference is
// mutable, and writes go straight into the shared CellLayouts.
CellLayoutEntry& PageLayoutEditor::Layout() const { return CellLayouts[static_cast<std::size_t>(layoutIndex_)]; }

bool PageLayoutEditor::AllEntities() const { return IsAllEntitiesMode(view_); }

bool PageLayoutEditor::TeacherView() const { return view_ == SingleTeacherMode || view_ == AllTeachersMode; }

std::string PageLayoutEditor::CaptionSuffix() const {
  // Entry 0 of kCaptionSuffixes pads the array so view_ indexes it directly. A view outside the
  // range gets no ending.
  return view_ >= SingleTeacherMode && view_ <= AllRoomsMode ? kCaptionSuffixes[view_] : "";
}

bool PageLayoutEditor::ElementButtonShown(int tag) const {
  // Views of all entities offer only the title (3) and page (4) buttons. Single views hide the
  // tags whose PreviewText would be empty for them.
  if (AllEntities()) return tag == 3 || tag == 4;
  switch (view_) {
    case SingleGroupMode: return tag != 7 && tag != 9;
    case SingleTeacherMode: return tag != 8;
    case SingleRoomMode: return tag != 8 && tag != 9;
    default: return true;
  }
}

std::string PageLayoutEditor::PreviewText(int tag) const {
  const ProgramSettings& settings = Settings();
  const auto word = [&](int n) { return std::string(FieldText(settings.TimetableHeaderWords[n])); };
  const std::optional<GridModeView> shown = ViewOfGridMode(view_);
  const EntityTable table = shown ? shown->Table : TableOfLayout(layoutIndex_);
  // Any table but Teachers or Groups takes header word 3. With no GridModeView, the table comes
  // from the layout index instead.
  const int kindWord = table == EntityTable::Teachers ? 1 : table == EntityTable::Groups ? 2 : 3;
  const bool single = !AllEntities();
  char buffer[MessageBufferSize];
  switch (tag) {
    case 1: return "Zedavozi V14";
    case 2: return centreName_;
    // Example: a single view shows the first header word, " - ", then the kind word. A view of all
    // entities joins the same two words with " x ".
    case 3: return word(0) + (single ? " - " : " x ") + word(kindWord);
    case 4: return "Pag: --";
    case 5: return single ? LookupMessage(SNum, buffer) + ": --" : "";
    case 6: return single ? LookupMessage(SAbrev, buffer) : "";
    case 7:
      return view_ == SingleTeacherMode || view_ == SingleRoomMode
                 ? LookupMessage(SNombre, buffer) + " " + word(kindWord)
                 : "";
    case 8: return view_ == SingleGroupMode ? "Tur/Niv/Cur/Gru" : "";
    case 9:
      return view_ == SingleTeacherMode
                 ? LookupMessageInSection("SelecImprimir", "BDepartamento", "Departamento:", buffer)
                 : "";
    case 10: return view_ == SingleGroupMode ? LookupMessage(STutor, buffer) : "";
    default: return "";
  }
}

// A stored band side under 10 counts as unset. A stored width of 0 loads as 650, and a height of 0
// loads as 80.
void PageLayoutEditor::LoadPageLayout() {
  const CellLayoutEntry& entry = Layout();
  const CellLayout& layout = entry.Layout;
  Band.Width = layout.HeaderBandWidth < 10 ? 650 : layout.HeaderBandWidth;
  Band.Height = layout.HeaderBandHeight < 10 ? 80 : layout.HeaderBandHeight;
  HeaderRowFont = entry.Fonts.HeaderRow;
  HourColumnFont = entry.Fonts.HourColumn;
  ListFont = entry.Fonts.List;
  for (int slot = 0; slot < ElementBand::Slots; ++slot) {
    // Codes compare exactly here: one in another case is no element.
    const int tag = PageElementTag(FieldText(layout.PageCodes[slot]));
    Band.Load(slot, tag, tag != 0 ? PreviewText(tag) : std::string(), entry.Fonts.Page[slot],
              layout.PageBoxes[slot]);
  }
}

void PageLayoutEditor::PaperChanged() {
  // With no valid paper, Width and Height keep what was typed.
  if (PaperIndex < 0 || PaperIndex >= PaperSizeCount) return;
  const PaperSize& paper = PaperSizes[static_cast<std::size_t>(PaperIndex)];
  const bool landscape = Orientation == 1;
  // Example: a paper of 210 by 297 in landscape gives Width "297" and Height "210".
  Width = DecimalText(landscape ? paper.Height : paper.Width);
  Height = DecimalText(landscape ? paper.Width : paper.Height);
}

// An unknown tag does nothing. Otherwise BandTag always leaves 100, so the band can no longer be
// sized.
void PageLayoutEditor::AddElement(int tag) {
  for (const PageElementButton& button : PageElementButtons) {
    if (button.Tag != tag) continue;
    // When StartPlacement answers NoSlot, placement ends at once with BandTag 1. Otherwise BandTag
    // 0 marks an element waiting for PlaceElement.
    if (Band.StartPlacement(tag, button.Placeholder) == ElementBand::NoSlot) {
      EndPlacement();
    } else {
      BandTag = 0;
    }
    return;
  }
}

bool PageLayoutEditor::PlaceElement(int x, int y) {
  // A refused position leaves the element waiting and BandTag at 0.
  if (!Band.PlaceAt(x, y)) return false;
  EndPlacement();
  return true;
}

void PageLayoutEditor::EndPlacement() {
  Band.EndPlacement();
  BandTag = 1;
}

bool PageLayoutEditor::MayTarget(int target) const {
  // The band is a target only at BandTag 100, before any element button is used.
  if (target == BandTarget) return BandTag == BandTagDesigned;
  if (target < 0 || target >= ElementBand::Slots) return false;
  const BandLabel& label = Band.Labels[static_cast<std::size_t>(target)];
  // Free slots and the product label are never selected.
  return label.Shown && label.Tag >= 2;
}

TargetLimits PageLayoutEditor::LimitsOf(int target) const {
  // The band and the centre's name (tag 2) each get a fixed limit set. Every other target gets
  // true with 10 and 10.
  if (target == BandTarget) return {false, 400, 40};
  if (target >= 0 && target < ElementBand::Slots && Band.Labels[static_cast<std::size_t>(target)].Tag == 2) {
    return {false, 100, 18};
  }
  return {true, 10, 10};
}

bool PageLayoutEditor::FontTarget(int target) const { return target >= 0 && target < ElementBand::Slots; }

bool PageLayoutEditor::DeleteEnabled(int target) const {
  // Tag 2 is excluded, so the centre's name can never be deleted.
  return FontTarget(target) && Band.Labels[static_cast<std::size_t>(target)].Tag != 2;
}

void PageLayoutEditor::DeleteElement(int slot) {
  if (!DeleteEnabled(slot)) return;
  Band.Free(slot);
  // Only the stored code is cleared here. The box and font stay until Ok rewrites the slot.
  SetField(Layout().Layout.PageCodes[slot], "");
}

void PageLayoutEditor::Defaults() {
  // Only the band and fonts are reloaded. Paper, margin, column and flag fields keep what the
  // dialog shows.
  DefaultCellConfig(layoutIndex_, PagePart);
  Layout().Table = TableOfLayout(layoutIndex_);
  LoadPageLayout();
}

PageFieldRefusal PageLayoutEditor::Ok() {
  const auto refuse = [](PageField field, const MessageKey& key, const std::string& text) {
    return PageFieldRefusal{field, FormatMessage(key, text)};
  };
  // Checks run in PageField order and return at the first failure, so nothing below is written
  // when any field is refused.
  if (PaperIndex < 0 || PaperIndex >= PaperSizeCount) return {PageField::Paper, MessageText(SSinPapel)};
  double width = 0, height = 0;
  const auto paperSide = [](double value) { return value >= SmallestPaperSide && value <= LargestPaperSide; };
  if (!ParseDecimal(Width, width) || !paperSide(width)) return refuse(PageField::Width, SMedidaPapel, Width);
  if (!ParseDecimal(Height, height) || !paperSide(height)) return refuse(PageField::Height, SMedidaPapel, Height);
  long columns = 0;
  // Columns must be a whole number. "2,5" is refused here, although Selection reads it as 2.5.
  if (!ParseWhole(Columns, columns) || columns < 1 || columns > MostPageColumns) {
    return refuse(PageField::Columns, SColumnasPagina, Columns);
  }
  const std::pair<PageField, const std::string*> marginFields[] = {
      {PageField::MarginTop, &MarginTop},
      {PageField::MarginLeft, &MarginLeft},
      {PageField::MarginBottom, &MarginBottom},
      {PageField::MarginRight, &MarginRight},
  };
  long margins[4] = {};
  for (int m = 0; m < 4; ++m) {
    const auto& [field, text] = marginFields[m];
    // Margins are checked top, left, bottom, right. Each must be a whole number from 0 to
    // LargestMargin.
    if (!ParseWhole(*text, margins[m]) || margins[m] < 0 || margins[m] > LargestMargin) {
      return refuse(field, SMargenPagina, *text);
    }
  }

  CellLayoutEntry& entry = Layout();
  CellLayout& layout = entry.Layout;
  layout.DrawLines = DrawLines;
  layout.Draft = Draft;
  // Draft wins: with both Draft and InColour ticked, InColour is stored as false.
  layout.InColour = InColour && !Draft;
  layout.AddComments = AddComments;
  layout.AddList = AddList;
  layout.OnePerSheet = OnePerSheet;
  layout.FitCellHeight = FitCellHeight;
  layout.PaperIndex = PaperIndex;
  layout.Orientation = Orientation;
  layout.PaperWidth = static_cast<float>(width);
  layout.PaperHeight = static_cast<float>(height);
  layout.Columns = static_cast<int32_t>(columns);
  layout.MarginTop = static_cast<float>(margins[0]);
  layout.MarginLeft = static_cast<float>(margins[1]);
  layout.MarginBottom = static_cast<float>(margins[2]);
  layout.MarginRight = static_cast<float>(margins[3]);
  entry.Fonts.HeaderRow = HeaderRowFont;
  entry.Fonts.HourColumn = HourColumnFont;
  entry.Fonts.List = ListFont;
  layout.HeaderBandHeight = Band.Height;
  layout.HeaderBandWidth = Band.Width;
  // A shown label writes its code, stored box and font. A free slot gets an empty code and the
  // OtherTexts font, and its box is left as stored.
  for (int slot = 0; slot < ElementBand::Slots; ++slot) {
    const BandLabel& label = Band.Labels[static_cast<std::size_t>(slot)];
    SetField(layout.PageCodes[slot], label.Shown ? CodeOfTag(label.Tag) : "");
    if (label.Shown) {
      layout.PageBoxes[slot] = Band.StoredBox(slot);
      entry.Fonts.Page[slot] = label.Font;
    } else {
      entry.Fonts.Page[slot] = entry.Fonts.OtherTexts;
    }
  }
  // An empty refusal, with Field None, means every field was written.
  return {};
}

PrintSelection PageLayoutEditor::Selection() const {
  PrintSelection selection;
  // Example: From "12a" gives 12, and an empty To gives 0.
  selection.FromNumber = LeadingNumber(From);
  selection.ToNumber = LeadingNumber(To);
  // The abbreviations are cut to AbbrevListLength before wrapping, so the wrapped list fits its
  // hundred bytes.
  selection.AbbrevFilter = WrapAbbrevFilter(std::string_view(Abbrevs).substr(0, AbbrevListLength));
  // Outside teacher views, DepartmentFilter is left as the PrintSelection was built.
  if (TeacherView()) {
    std::string department = Department;
    while (!department.empty() && department.back() == ' ') department.pop_back();
    selection.DepartmentFilter = department;
  }
  // The only-current flag counts only in single views.
  selection.OnlyCurrent = OnlyCurrent && !AllEntities();
  selection.PrintOrientation = Orientation;
  double value = 0;
  // A field that does not parse leaves its PrintSelection member untouched. Unlike Ok, columns and
  // margins here accept decimals.
  if (ParseDecimal(Width, value)) selection.PrintWidth = static_cast<float>(value);
  if (ParseDecimal(Height, value)) selection.PrintHeight = static_cast<float>(value);
  if (ParseDecimal(Columns, value)) selection.PrintColumns = static_cast<float>(value);
  if (ParseDecimal(MarginLeft, value)) selection.PrintMarginLeft = static_cast<float>(value);
  if (ParseDecimal(MarginTop, value)) selection.PrintMarginTop = static_cast<float>(value);
  if (ParseDecimal(MarginRight, value)) selection.PrintMarginRight = static_cast<float>(value);
  if (ParseDecimal(MarginBottom, value)) selection.PrintMarginBottom = static_cast<float>(value);
  return selection;
}

}  // namespace report
