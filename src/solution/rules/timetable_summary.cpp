/*
 * Builds the text of the session information panel's summary. It first picks the solution window
 * the summary follows, then checks that the window's page shows a timetable of its own entity
 * table and that its entity is a record in use. It then joins looked-up labels with that entity's
 * statistics into a few lines. ChooseSummarySlot feeds MostrarResumen, which returns the chosen
 * slot with SummaryTextOf's text so the caller knows which grid to repaint; nothing is kept
 * between calls.
 */
#include "solution/rules/timetable_summary.h"


#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/number_text.h"
#include "solution/rules/entity_statistics.h"
#include "solution/rules/grid_modes.h"

namespace {

const MessageKey SProfesor("SProfesor", "Profesor");
const MessageKey SGrupo("SGrupo", "Grupo");
const MessageKey SAula("SAula", "Aula");
const MessageKey SPuestas("SPuestas", "Puestas");
const MessageKey SSinPoner("SSinPoner", "Sin poner");
const MessageKey SHuecos("SHuecos", "Huecos");
const MessageKey SReasig("SReasig", "Reasig");
const MessageKey SPermanencia("SPermanencia", "Permanencia");

// A figure as the summary shows it: one decimal.
std::string Figure(double value) { return platform::FormatReal("%.1f", value); }

// Looked up at every call, not kept.
std::string Label(const MessageKey& key) { return MessageText(key); }

}  // namespace

int ChooseSummarySlot(std::span<const SummarySlot> slots) {
  // Slot 0 counts whenever it is open, active or not; the loop then lets each later open and
  // active slot replace it, so with slots 0, 3 and 5 open and 3 and 5 active, 5 is chosen. Slots
  // at or past SolutionSlotCount are never looked at.
  int chosen = !slots.empty() && slots[0].Open ? 0 : -1;
  for (int slot = 1; slot < static_cast<int>(slots.size()) && slot < SolutionSlotCount; ++slot) {
    if (slots[slot].Open && slots[slot].Active) chosen = slot;
  }
  return chosen;
}

std::optional<std::string> SummaryTextOf(int page, EntityTable entities, int entity) {
  const std::optional<GridModeView> view = ViewOfGridMode(page);
  if (!view || view->Table != entities) return std::nullopt;
  TimetableModel& model = Model();
  // The negative and past-the-end checks keep GetEntity within the kind's records.
  if (model.Count(entities) <= 0 || entity < 0 || entity >= model.Count(entities)) return std::nullopt;
  const EntityRecord* record = model.GetEntity(entities, entity);
  if (!record || record->ID == NoEntry) return std::nullopt;

  // The four counts are halved to the hours shown, so 7 placed shows as 3.5; the reassigned figure
  // is shown as it comes, unhalved.
  int presence = 0, gaps = 0, unplaced = 0, placed = 0;
  EstadisticasProfesor(entities, entity, presence, gaps, unplaced, placed);
  const std::string reassigned = Figure(CountReassignedUnits(entities, entity));
  const std::string placedHours = Figure(placed * 0.5);
  const std::string unplacedHours = Figure(unplaced * 0.5);

  // Looked-up labels are the user's text: joined, never used as a format.
  std::string text;
  // The single-teacher page takes four lines. The all-teachers page puts the presence figure on
  // the reassigned line and ends with a line feed. Any other timetable page (groups or rooms) has
  // no gaps or presence figure.
  switch (page) {
    case SingleTeacherMode:
      text = Label(SProfesor) + ": " + std::string(FieldText(record->NOMBRE)) + "\n" + Label(SPuestas) + ": " +
             placedHours + " " + "   " + Label(SSinPoner) + ": " + unplacedHours + " " + "\n" + Label(SHuecos) +
             ": " + Figure(gaps * 0.5) + " " + "   " + Label(SReasig) + " : " + reassigned + " " + "\n" +
             Label(SPermanencia) + ": " + Figure(presence * 0.5) + " ";
      break;
    case AllTeachersMode:
      text = Label(SProfesor) + ": " + std::string(FieldText(record->NOMBRE)) + "\n" + Label(SPuestas) + ": " +
             placedHours + " " + "   " + Label(SSinPoner) + " :" + unplacedHours + " " + "\n" + Label(SHuecos) +
             ": " + Figure(gaps * 0.5) + " " + "   " + Label(SReasig) + " : " + reassigned + " " +
             Label(SPermanencia) + " :" + Figure(presence * 0.5) + " " + "\n";
      break;
    default:
      // Any kind other than Groups takes the room label.
      text = Label(entities == EntityTable::Groups ? SGrupo : SAula) + ": " + std::string(FieldText(record->ABREV)) +
             "\n" + Label(SPuestas) + ": " + placedHours + " " + "\n" + Label(SSinPoner) + ": " + unplacedHours +
             " " + "\n" + Label(SReasig) + ": " + reassigned + " ";
      break;
  }
  // The text is built in a message buffer of 500 bytes.
  if (text.size() > MessageBufferSize - 1) text.resize(MessageBufferSize - 1);
  return text;
}

std::optional<SummaryText> MostrarResumen(std::span<const SummarySlot> slots) {
  const int slot = ChooseSummarySlot(slots);
  if (slot < 0) return std::nullopt;
  const SummarySlot& window = slots[slot];
  // The window's current entity is checked only by SummaryTextOf; a failed check there also gives
  // none here.
  std::optional<std::string> text = SummaryTextOf(window.Page, window.Entities, window.CurrentEntity);
  if (!text) return std::nullopt;
  return SummaryText{slot, std::move(*text)};
}
