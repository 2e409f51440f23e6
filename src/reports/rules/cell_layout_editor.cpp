/*
 * Edits the cell part of one CellLayouts entry, chosen by index. The constructor loads the band
 * and its labels from the stored layout, then copies the layout's settings into the control
 * fields, clamped to the spin boxes' ranges. An element button starts a placement that
 * PlaceElement finishes on the band. MayTarget, LimitsOf and FontTarget tell the window what may
 * be selected, sized or given a font. DeleteElement and Defaults write into the stored layout at
 * once, while Ok copies every control and slot back. Element numbers count from 1 and index
 * CellElementButtons and CellElementCodes at number - 1.
 */
#include "reports/rules/cell_layout_editor.h"

#include <algorithm>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "solution/rules/grid_modes.h"

namespace report {

namespace {

// The names of the views' entities, GridMode 1 to 6.
const MessageKey SProfe("SProfe", "Profesor");
const MessageKey SGrupo("SGrupo", "Grupo");
const MessageKey SAula("SAula", "Aula");
const MessageKey SProfes("SProfes", "Profesores");
const MessageKey SGrupos("SGrupos", "Grupos");
const MessageKey SAulas("SAulas", "Aulas");
// Indexed by the view itself, so entry 0 stays nullptr. CaptionSuffix reads an entry only for
// views between SingleTeacherMode and AllRoomsMode.
const MessageKey* const kViewNames[] = {nullptr, &SProfe, &SGrupo, &SAula, &SProfes, &SGrupos, &SAulas};

}  // namespace

// Each button's Number is its position plus one; AddElement and LoadCellLayout rely on this when
// they index the array at number - 1.
const std::array<CellElementButton, CellElementButtonCount> CellElementButtons = {{
    {"BPreferencias", 1, "PREF"},
    {"BAbrevAsig", 2, "ASIG"},
    {"BAbrevLargaAsig", 3, "ASIGNAT"},
    {"BNombreAsig", 4, "ASIGNATURA"},
    {"BAbrevProf", 5, "PROF"},
    {"BNombreProf", 6, "NOMBRE PROFESOR"},
    {"BDepartamento", 7, "DEPARTAMENTO"},
    {"BGrupoInterno", 8, "GRUPO"},
    {"BTurno", 9, "TUR"},
    {"BNivel", 10, "NIV"},
    {"BCurso", 11, "CUR"},
    {"BGrupo", 12, "GRU"},
    {"BAbrevAula", 13, "AULA"},
    {"BNombreAula", 14, "NOMBRE AULA"},
    {"BEdificio", 15, "EDIFICIO"},
    {"BConexion", 16, "CONEXION"},
    {"BHoraInicio", 17, "HORA DE INICIO"},
    {"BDuracion", 18, "DURACION DE LA SESION"},
    {"BNumAlum", 19, "NUMERO DE ALUMNOS"},
    {"BDescripGrup", 20, "DESCRIPCI\xD3N DEL GRUPO"},
    {"BHora", 21, "HORA"},
}};

// A linear search that returns the 1-based position of the matching code. For example, the first
// code gives 1, and an unknown or empty code gives 0.
int CellElementNumber(std::string_view code) {
  for (int i = 0; i < CellElementCodeCount; ++i) {
    if (code == CellElementCodes[static_cast<std::size_t>(i)].Code) return i + 1;
  }
  return 0;
}

CellLayoutEditor::CellLayoutEditor(int view, int layoutIndex, TextMeasurer& measurer)
    : ElementBandEditor(measurer), view_(view), layoutIndex_(layoutIndex) {
  LoadCellLayout();
  const CellLayout& layout = Layout().Layout;
  // Must come before the hour clamps, which use HoursLimit as their upper bound. A model with 0
  // hours a day still gives the range 1..1, and a stored FirstHour of 8 with 6 hours a day loads
  // as 6. FirstHour is not clamped to LastHour here.
  HoursLimit = std::clamp(Model().Parameters.HoursPerDay, 1, 20);
  // The spin boxes hold what their ranges allow.
  Lines = std::clamp(layout.LinesPerCell, 1, 10);
  FirstHour = std::clamp(layout.FirstHour, 1, HoursLimit);
  LastHour = std::clamp(layout.LastHour, 1, HoursLimit);
  DrawLines = layout.DrawLines;
  Draft = layout.Draft;
  InColour = layout.InColour;
  AddList = layout.AddList;
  AddComments = layout.AddComments;
  OnePerSheet = layout.OnePerSheet;
  AccumulateGroups = layout.AccumulateGroups;
  RepeatInEveryCell = layout.RepeatInEveryCell;
  HideHourColumn = layout.HideHourColumn;
}

// Hands out a mutable entry even from a const method, since the editor writes through it. The
// caller must give a layoutIndex inside CellLayouts.
CellLayoutEntry& CellLayoutEditor::Layout() const { return CellLayouts[static_cast<std::size_t>(layoutIndex_)]; }

std::string CellLayoutEditor::CaptionSuffix() const {
  if (view_ < SingleTeacherMode || view_ > AllRoomsMode) return {};
  return " " + MessageText(*kViewNames[view_]);
}

bool CellLayoutEditor::AccumulateGroupsShown() const {
  return view_ == SingleTeacherMode || view_ == AllTeachersMode;
}

bool CellLayoutEditor::HideHourColumnShown() const { return !IsAllEntitiesMode(view_); }

void CellLayoutEditor::LoadCellLayout() {
  const CellLayoutEntry& entry = Layout();
  const CellLayout& layout = entry.Layout;
  // A measure below 10 falls back to 150 or 25, so a layout holding zeros still gives a usable
  // band. Ok writes the band's measures back, so the fallback is stored after OK.
  Band.Width = layout.CellWidth < 10 ? 150 : layout.CellWidth;
  Band.Height = layout.LineHeight < 10 ? 25 : layout.LineHeight;
  OtherTextsFont = entry.Fonts.OtherTexts;
  for (int slot = 0; slot < ElementBand::Slots; ++slot) {
    const int number = CellElementNumber(FieldText(layout.CellCodes[slot]));
    // Number 0 loads the slot with no element and an empty placeholder.
    Band.Load(slot, number, number != 0 ? CellElementButtons[static_cast<std::size_t>(number - 1)].Placeholder : "",
              entry.Fonts.Cell[slot], layout.CellBoxes[slot]);
  }
}

void CellLayoutEditor::AddElement(int number) {
  // Numbers outside 1..21 are ignored, so nothing indexes the button table out of range.
  if (number < 1 || number > CellElementButtonCount) return;
  Band.StartPlacement(number, CellElementButtons[static_cast<std::size_t>(number - 1)].Placeholder);
}

bool CellLayoutEditor::PlaceElement(int x, int y) { return Band.PlaceAt(x, y); }

bool CellLayoutEditor::MayTarget(int target) const {
  if (target == BandTarget) return BandSelectable();
  if (target < 0 || target >= ElementBand::Slots) return false;
  const BandLabel& label = Band.Labels[static_cast<std::size_t>(target)];
  // A slot is a target only while it is shown and holds an element.
  return label.Shown && label.Tag != 0;
}

// The first limit is false for the band alone, which keeps the band from being moved while still
// letting it be sized.
TargetLimits CellLayoutEditor::LimitsOf(int target) const { return {target != BandTarget, 5, 5}; }

bool CellLayoutEditor::FontTarget(int target) const {
  // Unlike MayTarget, a hidden slot that still carries a tag takes a font.
  return target >= 0 && target < ElementBand::Slots && Band.Labels[static_cast<std::size_t>(target)].Tag != 0;
}

void CellLayoutEditor::DeleteElement(int slot) {
  if (slot < 0 || slot >= ElementBand::Slots) return;
  Band.Free(slot);
  // Writing "." straight into the stored layout makes the deletion stand even if the dialog is
  // cancelled.
  SetField(Layout().Layout.CellCodes[slot], ".");
}

void CellLayoutEditor::Defaults(bool large) {
  // The cell part is reset before the chosen model is applied. The band is then reloaded so that
  // it shows the result, while the control fields are left as they are.
  DefaultCellConfig(layoutIndex_, CellPart);
  if (large) {
    LargeCellModel(layoutIndex_);
  } else {
    SmallCellModel(layoutIndex_);
  }
  LoadCellLayout();
}

void CellLayoutEditor::Ok() {
  CellLayoutEntry& entry = Layout();
  CellLayout& layout = entry.Layout;
  layout.LinesPerCell = Lines;
  layout.LineHeight = Band.Height;
  layout.CellWidth = Band.Width;
  layout.FirstHour = FirstHour;
  layout.LastHour = LastHour;
  layout.DrawLines = DrawLines;
  layout.Draft = Draft;
  layout.InColour = InColour;
  layout.AddList = AddList;
  layout.AddComments = AddComments;
  layout.OnePerSheet = OnePerSheet;
  layout.AccumulateGroups = AccumulateGroups;
  layout.RepeatInEveryCell = RepeatInEveryCell;
  layout.HideHourColumn = HideHourColumn;
  entry.Fonts.OtherTexts = OtherTextsFont;
  for (int slot = 0; slot < ElementBand::Slots; ++slot) {
    const BandLabel& label = Band.Labels[static_cast<std::size_t>(slot)];
    if (label.Shown) {
      // A shown label must carry a tag from 1, because tag - 1 indexes CellElementCodes. A hidden
      // slot gets "." and the other texts' font, and its stored box is left unchanged.
      SetField(layout.CellCodes[slot], CellElementCodes[static_cast<std::size_t>(label.Tag - 1)].Code);
      layout.CellBoxes[slot] = Band.StoredBox(slot);
      entry.Fonts.Cell[slot] = label.Font;
    } else {
      SetField(layout.CellCodes[slot], ".");
      entry.Fonts.Cell[slot] = OtherTextsFont;
    }
  }
}

}  // namespace report
