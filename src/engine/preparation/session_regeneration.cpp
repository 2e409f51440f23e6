#include "engine/preparation/session_regeneration.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <tuple>
#include <vector>
#include <unordered_map>

#include "engine/model/cell_codes.h"
#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/ring_matching.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "engine/preparation/connection_layout.h"
#include "engine/preparation/key_resolution.h"
#include "engine/preparation/session_building.h"
#include "platform/user_interface.h"

namespace {

const MessageKey SMemInsufRegen("SMemInsufRegen", "Memoria insuficiente para regenerar.");
const MessageKey SQuitadoSes("SQuitadoSes",
                             "Se han quitado algunas sesiones debido a los cambios efectuados en los datos.");
const MessageKey STengaEnCuenta("STengaEnCuenta",
                                "Tenga en cuenta que est\xE1 activada la reorganizaci\xF3n autom\xE1tica.");
}  // namespace

const MessageKey SSolucionConservada(
    "SSolucionConservada",
    "No se han podido reorganizar las sesiones con los datos actuales; la soluci\xF3n anterior se conserva.");

namespace {

void ShowWorking(const char* phase) {
  platform::UI().SetStatusText(MessageText(STrabajando) + phase);
  platform::UI().SetProgress(0);
}

bool IsPlaced(const SessionRecord& s) { return s.PlacedCell >= 0; }

// A unit of a normal (not flexible) connection's ring, with a line or an
// empty cell of its layout.
bool IsNormalConnectionSession(const SessionRecord& s) {
  return s.Connection >= 0 && s.Connection < ConnectionCapacity &&
         !(s.FlexibleConnection >= 0 && s.FlexibleConnection < ConnectionCapacity);
}

bool HasTeacher(int32_t teacher) {
  const EntityRecord* record = teacher < ToBeChosen ? Model().GetEntity(EntityTable::Teachers, teacher) : nullptr;
  return record && record->ID != NoEntry;
}

// The teacher of a session for the chosen-room test: its own when it names
// a teacher in use, else its chosen one; NoEntry when neither does.
int32_t TeacherOf(const SessionRecord& s) {
  if (HasTeacher(s.Teacher)) return s.Teacher;
  if (HasTeacher(s.ChosenTeacher)) return s.ChosenTeacher;
  return NoEntry;
}

// Whether a line the data still hold has fewer sessions placed than it had:
// a placement the rebuilt table has lost. The sessions of a new line,
// waiting to be placed, and those of a deleted line are no such loss.
bool PlacementsLost(std::span<const SessionRecord> old, std::span<const SessionRecord> now) {
  const TimetableModel& model = Model();
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  std::vector<int> placed(static_cast<std::size_t>(lines), 0);
  const auto count = [&](std::span<const SessionRecord> sessions, int step) {
    for (const SessionRecord& s : sessions) {
      if (IsRealSession(s) && IsPlaced(s) && s.Line >= 0 && s.Line < lines) placed[s.Line] += step;
    }
  };
  count(old, 1);
  count(now, -1);
  for (int line = 0; line < lines; ++line) {
    if (placed[line] > 0 && model.SubjectLines[line].ID != NoEntry) return true;
  }
  return false;
}

// Where each real session stands and with whom: the line, the cell and the
// chosen teacher and room, in one order whatever the records' order.
std::vector<std::array<int32_t, 4>> Placements(std::span<const SessionRecord> sessions) {
  std::vector<std::array<int32_t, 4>> placements;
  for (const SessionRecord& s : sessions) {
    if (IsRealSession(s) && IsPlaced(s)) placements.push_back({s.Line, s.PlacedCell, s.ChosenTeacher, s.ChosenRoom});
  }
  std::sort(placements.begin(), placements.end());
  return placements;
}

// The meter shows how far a walk is, on even percentages.
class Meter {
 public:
  explicit Meter(int last) : last_(std::max(last, 1)) {}
  void At(int index) {
    const int percent = std::clamp(index * 100 / last_, 0, 100);
    if (percent % 2 == 0 && percent != shown_) {
      shown_ = percent;
      platform::UI().SetProgress(percent);
    }
  }

 private:
  int last_;
  int shown_ = -1;
};

class Regeneration {
 public:
  explicit Regeneration(std::span<SessionRecord> old) : old_(old), oldLast_(static_cast<int>(old.size()) - 1) {}

  void Run() {
    TimetableModel& model = Model();
    for (SessionRecord& s : old_) s.RegenerationMark = 0;
    for (int i = 0; i <= LastReadableSession(); ++i) model.Sessions[i].RegenerationMark = 0;
    ShowWorking(" 1/4");
    MatchPass(1);
    ShowWorking(" 2/4");
    MatchPass(2);
    CarryUnplacedOverrides();
    RepairRings();
    ShowWorking(" 3/4");
    for (int i = 0; i <= LastReadableSession(); ++i) model.Sessions[i].RegenerationMark = 0;
    TakeFlexibleArrangements();
    ShowWorking(" 4/4");
    PlaceCarriedRings();
    RebuildOccupancy();
  }

 private:
  // One pass over the old table, ring by ring: pass 1 takes full matches
  // only, pass 2 any match.
  void MatchPass(int pass) {
    Meter meter(oldLast_);
    for (int i = 0; i <= oldLast_;) {
      const SessionRecord& first = old_[i];
      if (first.RegenerationMark == 1 || (IsRealSession(first) && !IsPlaced(first))) {
        ++i;
        continue;
      }
      int size = first.NextInRing - i + 1;
      if (size < 1 || i + size - 1 > oldLast_) size = 1;
      meter.At(i);
      int members = 0;
      const int mask = MatchOldRing(old_.subspan(i, size), newIndex_, oldPosition_, members, pass, i);
      if (pass == 1 ? mask == 15 : mask > 0) CarryOver(i, size, members, mask != 15);
      i += size;
    }
  }

  // What a matched old ring hands to its new sessions. A ring matched only
  // in part (not the same line's) is marked: its cell was never chosen for
  // it, and it keeps it only where its own "z" cells allow.
  void CarryOver(int first, int size, int members, bool partial) {
    TimetableModel& model = Model();
    const int unit = TimeUnitCells();
    const bool versionE = DataFileVersion() >= 'E';
    const int lastCell = WeekCellCount() - 1;
    // A ring split by hand stays a ring of its own in the new table.
    const auto relink = [&](SessionRecord& fresh, int k, int s) {
      if (k == 0 && newIndex_[0] >= 0) fresh.NextInRing = newIndex_[0] + size - 1;
      if (k > 0) fresh.NextInRing = s - 1;
    };
    for (int k = 0; k < members && k < static_cast<int>(newIndex_.size()); ++k) {
      const int s = newIndex_[k];
      const int o = first + oldPosition_[k];
      if (s < 0 || s > LastReadableSession() || oldPosition_[k] < 0 || o > oldLast_) continue;
      SessionRecord& fresh = model.Sessions[s];
      SessionRecord& before = old_[o];
      if (!IsRealSession(fresh)) {
        fresh.SplitPart = before.SplitPart;
        if (before.SplitPart) relink(fresh, k, s);
        continue;
      }
      fresh.PlacedCell = before.PlacedCell;
      fresh.SessionFlags = before.SessionFlags;
      fresh.ChosenTeacher = before.ChosenTeacher;
      fresh.SavedTeacher = before.SavedTeacher;
      fresh.ChosenRoom = before.ChosenRoom;
      fresh.SavedRoom = before.SavedRoom;
      fresh.GroupOverride = before.GroupOverride;
      fresh.TeacherOverride = before.TeacherOverride;
      fresh.RoomOverride = before.RoomOverride;
      if (versionE) {
        if (before.SplitPart) relink(fresh, k, s);
        fresh.BlockLink = before.BlockLink;
        fresh.BlockPosition = before.BlockPosition;
        fresh.BlockCount = before.BlockCount;
        fresh.SplitPart = before.SplitPart;
        fresh.ConnectionOffset = before.ConnectionOffset;
        if (ConnectionCell* cell = LayoutCellOf(fresh)) {
          cell->BlockPosition = fresh.BlockPosition;
          cell->BlockCount = fresh.BlockCount;
        }
      } else if (before.Length > unit) {
        // Older data sets kept one record per block.
        fresh.PlacedCell += fresh.BlockPosition * unit;
      }
      if (fresh.PlacedCell < 0 || fresh.PlacedCell > lastCell) {
        fresh.PlacedCell = NotPlaced;
        continue;
      }
      before.RegenerationMark = 1;
      if (partial) {
        if (partial_.size() <= static_cast<std::size_t>(s)) partial_.resize(s + 1, 0);
        partial_[s] = 1;
      }
    }
  }

  // An unplaced session is matched to nothing, yet the teacher, group or
  // room the user reassigned it to stays with the unplaced session of the
  // same line, unchanged, that replaces it.
  void CarryUnplacedOverrides() {
    TimetableModel& model = Model();
    const auto overridden = [](const SessionRecord& s) {
      return s.GroupOverride <= LastOverrideValue || s.TeacherOverride <= LastOverrideValue ||
             s.RoomOverride <= LastOverrideValue;
    };
    const auto sameLine = [](const SessionRecord& a, const SessionRecord& b) {
      return a.Line == b.Line && a.SubjectName == b.SubjectName && a.Group == b.Group && a.Teacher == b.Teacher &&
             a.Room == b.Room && a.Connection == b.Connection && a.Length == b.Length;
    };
    const int last = LastReadableSession();
    for (const SessionRecord& before : old_) {
      if (!IsRealSession(before) || IsPlaced(before) || !overridden(before)) continue;
      for (int s = 0; s <= last; ++s) {
        SessionRecord& fresh = model.Sessions[s];
        if (!IsRealSession(fresh) || IsPlaced(fresh) || overridden(fresh) || !sameLine(before, fresh)) continue;
        fresh.GroupOverride = before.GroupOverride;
        fresh.TeacherOverride = before.TeacherOverride;
        fresh.RoomOverride = before.RoomOverride;
        break;
      }
    }
  }

  static ConnectionCell* LayoutCellOf(const SessionRecord& s) {
    if (s.Connection < 0 || s.Connection >= ConnectionCapacity || s.LayoutColumn == NoByte) return nullptr;
    return Model().GetConnectionCell(s.Connection, s.LayoutRow, s.LayoutColumn);
  }

  // A session whose links never lead back to it (a ring split by hand and
  // relinked only in part) becomes a ring of its own.
  void RepairRings() {
    TimetableModel& model = Model();
    const int last = LastReadableSession();
    if (last < 0) return;
    // Walk the links once: a session is sound when it lies on a cycle.
    std::vector<int> visit(last + 1, 0);
    std::vector<uint8_t> onCycle(last + 1, 0);
    std::vector<int> path;
    for (int start = 0; start <= last; ++start) {
      if (visit[start] != 0) continue;
      path.clear();
      int index = start;
      while (index >= 0 && index <= last && visit[index] == 0) {
        visit[index] = start + 1;
        path.push_back(index);
        index = model.Sessions[index].NextInRing;
      }
      if (index >= 0 && index <= last && visit[index] == start + 1) {
        for (auto at = std::find(path.begin(), path.end(), index); at != path.end(); ++at) onCycle[*at] = 1;
      }
    }
    for (int i = 0; i <= last; ++i) {
      if (onCycle[i]) continue;
      SessionRecord& s = model.Sessions[i];
      s.NextInRing = i;
      s.BlockPosition = 0;
      s.BlockCount = 1;
      s.BlockLink = NoEntry;
      s.SplitPart = 1;
    }
  }

  // The members of a flexible connection take over, whole, the old record
  // of their layout cell, which holds the arrangement the old timetable
  // used, with their line found again by its keys.
  void TakeFlexibleArrangements() {
    TimetableModel& model = Model();
    using Key = std::tuple<int16_t, uint8_t, uint8_t, int32_t, int32_t, int32_t>;
    const auto keyOf = [](const SessionRecord& s) {
      return Key{s.FlexibleConnection, s.LayoutRow, s.LayoutColumn, s.SubjectName, s.Group, s.Teacher};
    };
    const auto flexible = [](const SessionRecord& s) {
      return s.FlexibleConnection >= 0 && s.FlexibleConnection < ConnectionCapacity;
    };
    std::map<Key, int> firstOld;
    for (int o = 0; o <= oldLast_; ++o) {
      if (flexible(old_[o])) firstOld.emplace(keyOf(old_[o]), o);
    }
    if (firstOld.empty()) return;
    for (int i = 0; i <= LastReadableSession(); ++i) {
      SessionRecord& s = model.Sessions[i];
      if (!IsPlaced(s) || !flexible(s)) continue;
      const auto match = firstOld.find(keyOf(s));
      if (match == firstOld.end()) continue;
      SessionRecord taken = old_[match->second];
      taken.NextInRing = s.NextInRing;
      if (taken.SubjectName >= 0 && taken.SubjectName < SubjectNameCapacity) {
        // An old line number may name another line now: the line is found
        // again by its keys, and without one the session keeps its own.
        const int32_t line =
            FindSubjectLine(SubjectAbbrev(taken.SubjectName), GroupText(taken.Group), TeacherText(taken.Teacher),
                            taken.Connection);
        if (line == NoEntry) continue;
        taken.Line = line;
        taken.Room = model.SubjectLines[line].RoomIndex;
      }
      s = taken;
    }
  }

  static std::string_view GroupText(int32_t group) {
    return group >= ToBeChosen ? std::string_view() : EntityAbbrev(EntityTable::Groups, group);
  }
  static std::string_view TeacherText(int32_t teacher) {
    if (teacher == ToBeChosen) return "*";
    return teacher == NoEntry ? std::string_view() : EntityAbbrev(EntityTable::Teachers, teacher);
  }

  // Every ring that has been handed a cell is placed there through the
  // checked placement, in table order. A ring that clashes with one placed
  // before it takes that one's place only when it belongs to a connection and
  // the other does not; otherwise it stays unplaced.
  void PlaceCarriedRings() {
    TimetableModel& model = Model();
    const int last = LastReadableSession();
    const int unit = TimeUnitCells();
    std::vector<uint8_t> seen(std::max(last + 1, 0), 0);
    Meter meter(last);
    std::vector<int> members;
    for (int i = 0; i <= last; ++i) {
      if (seen[i]) continue;
      members.clear();
      WalkRing(i, [&](int index) {
        seen[index] = 1;
        members.push_back(index);
        return true;
      });
      meter.At(i);
      const auto placedMember = std::find_if(members.begin(), members.end(), [&](int m) {
        return IsRealSession(model.Sessions[m]) && IsPlaced(model.Sessions[m]);
      });
      if (placedMember == members.end()) continue;
      const SessionRecord& reference = model.Sessions[*placedMember];
      const int start = reference.PlacedCell - (reference.ConnectionOffset + reference.BlockPosition) * unit;
      if (!MayBePlaced(members) || HandedOntoProhibition(members, start)) {
        Unplace(members);
        continue;
      }
      PlaceWithPriority(i, start, members);
    }
  }

  // A ring may not be placed when a "*" teacher of it was never chosen, or
  // when two of its units in one column have different teachers and the
  // same chosen room (which then no longer holds for the ring).
  bool MayBePlaced(const std::vector<int>& members) {
    TimetableModel& model = Model();
    for (int m : members) {
      const SessionRecord& s = model.Sessions[m];
      if (IsRealSession(s) && s.Teacher == ToBeChosen && s.ChosenTeacher == NoEntry) return false;
    }
    for (int x : members) {
      const SessionRecord& sx = model.Sessions[x];
      const int32_t teacher = TeacherOf(sx);
      if (!IsRealSession(sx) || teacher == NoEntry) continue;
      for (int m : members) {
        const SessionRecord& sm = model.Sessions[m];
        if (m == x || !IsRealSession(sm)) continue;
        const int32_t other = TeacherOf(sm);
        if (other != NoEntry && other != teacher && sm.ChosenRoom < ToBeChosen && sm.ChosenRoom == sx.ChosenRoom &&
            sm.LayoutColumn == sx.LayoutColumn) {
          for (int r : members) {
            if (IsRealSession(model.Sessions[r])) model.Sessions[r].ChosenRoom = NoEntry;
          }
          return false;
        }
      }
    }
    return true;
  }

  // A ring handed another line's cell that one of its members may never
  // stand on there.
  bool HandedOntoProhibition(const std::vector<int>& members, int start) const {
    const auto handed = [&](int m) { return static_cast<std::size_t>(m) < partial_.size() && partial_[m]; };
    if (std::none_of(members.begin(), members.end(), handed)) return false;
    return std::any_of(members.begin(), members.end(), [&](int m) {
      const SessionRecord& s = Model().Sessions[m];
      return IsRealSession(s) && StandsOnAbsoluteProhibition(s, start);
    });
  }

  static void Unplace(const std::vector<int>& members) {
    for (int m : members) {
      SessionRecord& s = Model().Sessions[m];
      if (!IsRealSession(s)) continue;
      s.PlacedCell = NotPlaced;
      s.SessionFlags = 0;
    }
  }

  static bool RingHasConnection(int session) {
    bool connected = false;
    WalkRing(session, [&](int index) {
      const SessionRecord& s = Model().Sessions[index];
      connected = IsRealSession(s) && s.Connection >= 0 && s.Connection < ConnectionCapacity;
      return !connected;
    });
    return connected;
  }

  static bool RingPlaced(int session) {
    bool placed = false;
    WalkRing(session, [&](int index) {
      const SessionRecord& s = Model().Sessions[index];
      placed = IsRealSession(s) && IsPlaced(s);
      return !placed;
    });
    return placed;
  }

  // The rings placed in the group and teacher cells the ring would take.
  std::vector<int> GroupAndTeacherBlockers(const std::vector<int>& members, int start) {
    TimetableModel& model = Model();
    std::vector<int> blockers;
    for (int m : members) {
      const SessionRecord& s = model.Sessions[m];
      if (!IsRealSession(s)) continue;
      const MemberCells cells = CellsOf(s, start);
      for (EntityTable table : {EntityTable::Groups, EntityTable::Teachers}) {
        const int32_t* occupancy = model.Occupancy(table, PlacementEntity(s, table));
        if (!occupancy) continue;
        for (int c = cells.first; c < cells.end; ++c) {
          const int32_t held = occupancy[c];
          if (held == FreeCell || std::find(members.begin(), members.end(), held) != members.end()) continue;
          const bool known = std::any_of(blockers.begin(), blockers.end(), [&](int b) { return IsInRing(b, held); });
          if (!known) blockers.push_back(held);
        }
      }
    }
    return blockers;
  }

  // Of two clashing rings the one without a connection goes; when both or
  // neither have one, the one later in the table.
  static bool Wins(int ring, bool ringConnected, int other) {
    const bool otherConnected = RingHasConnection(other);
    if (ring > other) return ringConnected && !otherConnected;
    return !(otherConnected && !ringConnected);
  }

  void PlaceWithPriority(int ring, int start, const std::vector<int>& members) {
    TimetableModel& model = Model();
    std::vector<uint8_t> flags;
    for (int m : members) flags.push_back(model.Sessions[m].SessionFlags);
    const auto restoreFlags = [&] {
      for (std::size_t k = 0; k < members.size(); ++k) model.Sessions[members[k]].SessionFlags = flags[k];
    };
    PlaceRing(ring, start);
    if (RingPlaced(ring)) return;

    const std::vector<int> blockers = GroupAndTeacherBlockers(members, start);
    const bool connected = RingHasConnection(ring);
    if (blockers.empty() ||
        !std::all_of(blockers.begin(), blockers.end(), [&](int b) { return Wins(ring, connected, b); })) {
      return;
    }
    // The blockers make way; should the ring still not fit (a room), they
    // go back where they were.
    struct Displaced {
      int session;
      int start;
      std::vector<std::pair<int, uint8_t>> flags;
    };
    std::vector<Displaced> displaced;
    for (int b : blockers) {
      const int head = FindRingHead(b);
      const SessionRecord& h = model.Sessions[head];
      Displaced d{b, h.PlacedCell - (h.ConnectionOffset + h.BlockPosition) * TimeUnitCells(), {}};
      WalkRing(b, [&](int index) {
        d.flags.emplace_back(index, model.Sessions[index].SessionFlags);
        return true;
      });
      displaced.push_back(std::move(d));
      RemoveRing(b);
    }
    PlaceRing(ring, start);
    if (RingPlaced(ring)) {
      restoreFlags();
      return;
    }
    for (const Displaced& d : displaced) {
      PlaceRing(d.session, d.start);
      for (const auto& [index, value] : d.flags) model.Sessions[index].SessionFlags = value;
    }
  }

  std::span<SessionRecord> old_;
  int oldLast_;
  std::vector<int32_t> newIndex_;
  std::vector<int32_t> oldPosition_;
  std::vector<uint8_t> partial_;
};

}  // namespace

void SessionTableSnapshot::OccupancyRows::Take(const std::vector<int32_t>& table, std::size_t rowCells) {
  rows.clear();
  cells.clear();
  for (std::size_t first = 0; first + rowCells <= table.size(); first += rowCells) {
    // The cells are read eight at a time without a branch, which the
    // compiler does in a vector step or two; a row stops at the first eight
    // that hold anything.
    const int32_t* row = table.data() + first;
    int32_t used = 0;
    std::size_t c = 0;
    for (; c + 8 <= rowCells && used == 0; c += 8) {
      for (std::size_t k = 0; k < 8; ++k) used |= row[c + k] ^ FreeCell;
    }
    for (; c < rowCells && used == 0; ++c) used |= row[c] ^ FreeCell;
    if (used == 0) continue;
    rows.push_back(static_cast<int32_t>(first / rowCells));
    cells.insert(cells.end(), table.begin() + first, table.begin() + first + rowCells);
  }
}

void SessionTableSnapshot::OccupancyRows::Restore(std::vector<int32_t>& table, std::size_t rowCells) const {
  std::fill(table.begin(), table.end(), FreeCell);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::size_t first = static_cast<std::size_t>(rows[k]) * rowCells;
    if (first + rowCells > table.size()) continue;
    std::copy_n(cells.begin() + k * rowCells, rowCells, table.begin() + first);
  }
}

bool SessionTableSnapshot::Take() {
  TimetableModel& model = Model();
  try {
    const int last = LastReadableSession();
    sessions_.assign(model.Sessions.begin(), model.Sessions.begin() + std::max(last + 1, 0));
    groupOccupancy_.Take(model.GroupOccupancy, GridCells);
    teacherOccupancy_.Take(model.TeacherOccupancy, GridCells);
    roomOccupancy_.Take(model.RoomOccupancy, RoomOccupancyCells);
    choiceCounters_.resize(model.TeacherSubjects.size());
    freeTexts_ = model.FreeTexts;
  } catch (const std::bad_alloc&) {
    *this = SessionTableSnapshot{};
    return false;
  }
  for (std::size_t j = 0; j < choiceCounters_.size(); ++j) {
    std::copy(std::begin(model.TeacherSubjects[j].ChoiceCounters), std::end(model.TeacherSubjects[j].ChoiceCounters),
              choiceCounters_[j].begin());
  }
  lastSessionIndex_ = model.LastSessionIndex;
  solutionPresent_ = model.SolutionPresent;
  return true;
}

void SessionTableSnapshot::Restore() {
  TimetableModel& model = Model();
  std::copy(sessions_.begin(), sessions_.end(), model.Sessions.begin());
  model.LastSessionIndex = lastSessionIndex_;
  groupOccupancy_.Restore(model.GroupOccupancy, GridCells);
  teacherOccupancy_.Restore(model.TeacherOccupancy, GridCells);
  roomOccupancy_.Restore(model.RoomOccupancy, RoomOccupancyCells);
  for (std::size_t j = 0; j < choiceCounters_.size() && j < model.TeacherSubjects.size(); ++j) {
    std::copy(choiceCounters_[j].begin(), choiceCounters_[j].end(), std::begin(model.TeacherSubjects[j].ChoiceCounters));
  }
  std::copy_n(freeTexts_.begin(), std::min(freeTexts_.size(), model.FreeTexts.size()), model.FreeTexts.begin());
  model.SolutionPresent = solutionPresent_;
}

void CarryPlacementsOver(std::span<SessionRecord> old) { Regeneration(old).Run(); }

namespace {

const MessageKey SUnidadSinCambio("SUnidadSinCambio",
                                  "No se han podido reorganizar las sesiones en la nueva unidad de tiempo.\\n No se "
                                  "puede cambiar esta opci\xF3n.");

// The old table as the session building writes it in units of `toUnit`
// cells for the same hours, ring by ring in the table's order: each whole
// hour split into its two halves, or each pair of half hours that begins an
// hour joined into it. Every record keeps its keys, choices, overrides and
// flags, and each unit its own cell, so that the regeneration's matching
// finds the rebuilt ring it stands for. A unit that begins on a half hour has
// no whole hour to go into and is left out; a placed one never is, as half
// hours are switched off only when nothing stands on a half hour.
std::vector<SessionRecord> InTimeUnit(std::span<const SessionRecord> old, int fromUnit, int toUnit) {
  const int last = static_cast<int>(old.size()) - 1;
  std::vector<SessionRecord> converted;
  converted.reserve(toUnit < fromUnit ? old.size() * 2 : old.size());
  const auto column = [](uint8_t at, int times, int part, int over) {
    if (at == NoByte) return NoByte;
    const int moved = at * times / over + part;
    return moved < NoByte ? static_cast<uint8_t>(moved) : NoByte;
  };
  for (int i = 0; i <= last;) {
    int size = old[i].NextInRing - i + 1;
    if (size < 1 || i + size - 1 > last) size = 1;
    const std::span<const SessionRecord> ring = old.subspan(i, size);
    const std::size_t first = converted.size();
    if (toUnit < fromUnit) {
      const int parts = fromUnit / toUnit;
      // A ring is written column by column: each column of the old ring
      // becomes `parts` columns of the same members.
      for (std::size_t from = 0; from < ring.size();) {
        std::size_t to = from + 1;
        while (to < ring.size() && ring[to].LayoutColumn == ring[from].LayoutColumn) ++to;
        for (int part = 0; part < parts; ++part) {
          for (std::size_t m = from; m < to; ++m) {
            SessionRecord unit = ring[m];
            unit.Length = static_cast<int8_t>(toUnit);
            unit.BlockPosition = static_cast<int16_t>(ring[m].BlockPosition * parts + part);
            unit.BlockCount = static_cast<int16_t>(ring[m].BlockCount * parts);
            unit.ConnectionOffset = static_cast<int16_t>(ring[m].ConnectionOffset * parts);
            if (unit.PlacedCell >= 0) unit.PlacedCell += part * toUnit;
            unit.LayoutColumn = column(ring[m].LayoutColumn, parts, part, 1);
            converted.push_back(unit);
          }
        }
        from = to;
      }
    } else {
      const int parts = toUnit / fromUnit;
      for (const SessionRecord& member : ring) {
        if (member.BlockPosition % parts != 0 || member.ConnectionOffset % parts != 0) continue;
        SessionRecord unit = member;
        unit.Length = static_cast<int8_t>(toUnit);
        unit.BlockPosition = static_cast<int16_t>(member.BlockPosition / parts);
        unit.BlockCount = static_cast<int16_t>((member.BlockCount + parts - 1) / parts);
        unit.ConnectionOffset = static_cast<int16_t>(member.ConnectionOffset / parts);
        unit.LayoutColumn = column(member.LayoutColumn, 1, 0, parts);
        converted.push_back(unit);
      }
    }
    // Linked as the session building links a ring: first -> last -> ... ->
    // second.
    const int end = static_cast<int>(converted.size());
    for (int k = static_cast<int>(first); k < end; ++k) {
      converted[k].NextInRing = k == static_cast<int>(first) ? end - 1 : k - 1;
    }
    i += size;
  }
  return converted;
}

// A new session table prepared from the data and `old` (the snapshot's
// sessions, or those sessions as the new table's unit writes them) carried
// over to it; the counters made again and the user told of sessions lost.
// When no table can be built the snapshot goes back and `refused` is done
// (by default the message that the solution is kept, when one was placed).
// With `lostNote`, the note of placements lost is not shown but set there.
int RegenerateFrom(SessionTableSnapshot& before, std::span<SessionRecord> old,
                   const std::function<void()>& refused = nullptr, std::string* lostNote = nullptr) {
  TimetableModel& model = Model();
  platform::UserInterface& ui = platform::UI();
  // A table that cannot be rebuilt leaves the timetable as it was: it is
  // the user's work.
  const bool warningChecks = model.WarningChecksWanted;
  const bool modified = model.DataModified;
  if (!PrepareSessionTable(PreparationCaller::Regeneration)) {
    before.Restore();
    model.WarningChecksWanted = warningChecks;
    model.DataModified = modified;
    if (refused) {
      refused();
      return 0;
    }
    // With nothing placed there is no timetable to keep, and nothing to say
    // (a data set still being typed in).
    const auto placed = [](const SessionRecord& session) { return IsRealSession(session) && IsPlaced(session); };
    if (std::any_of(before.Sessions().begin(), before.Sessions().end(), placed)) {
      ui.ShowMessage(AttentionTitle, MessageText(SSolucionConservada), platform::MessageIcon::Exclamation,
                     platform::MessageButtons::Ok);
    }
    return 0;
  }

  {
    platform::BusyCursor busy;
    CarryPlacementsOver(old);
    ui.SetProgress(0);
    ui.SetStatusText("");
  }
  for (int i = 0; i <= LastReadableSession(); ++i) {
    if (model.Sessions[i].PlacedCell < 0) model.Sessions[i].PlacedCell = NotPlaced;
  }
  for (TeacherSubjectRecord& row : model.TeacherSubjects) {
    std::fill(std::begin(row.ChoiceCounters), std::end(row.ChoiceCounters), 0);
  }
  RecountWildcardTeachers();

  const int last = LastReadableSession();
  const std::span<const SessionRecord> now(model.Sessions.data(), std::max(last + 1, 0));
  // Placing the carried rings again changes nothing the user made, unless
  // a session now stands elsewhere, with another teacher or room, or not at
  // all.
  model.DataModified = modified || Placements(old) != Placements(now);
  if (before.LastSessionIndex() > 0 && model.LastSessionIndex > 0 && PlacementsLost(old, now)) {
    std::string text = MessageText(SQuitadoSes) + "\n\n";
    if (AutoReorganise) text += MessageText(STengaEnCuenta);
    if (lostNote) {
      *lostNote = std::move(text);
    } else {
      ui.ShowMessage(AttentionTitle, text, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    }
  }

  model.SessionsReorganised = true;
  if (DataFileVersion() < 'K') DataFileVersion() = 'K';
  PlacingSession = -1;
  return 1;
}

}  // namespace

int RegenerateSessions() {
  SessionTableSnapshot before;
  if (!before.Take()) {
    platform::UI().ShowMessage(AttentionTitle, MessageText(SMemInsufRegen), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    return 0;
  }
  return RegenerateFrom(before, before.Sessions());
}

bool SessionTableFitsLines() {
  TimetableModel& model = Model();
  const int last = LastReadableSession();
  const std::span<const SessionRecord> sessions(model.Sessions.data(), std::max(last + 1, 0));
  if (std::none_of(sessions.begin(), sessions.end(), [](const SessionRecord& s) { return IsRealSession(s); })) {
    return true;
  }
  // The sessions carry the lines' keys as indices.
  if (model.KeysPending) static_cast<void>(ResolveKeys());
  const int lines = std::clamp<int>(model.SubjectLineCount, 0, SubjectLineCapacity);
  std::vector<int> cells(static_cast<std::size_t>(lines), 0);
  for (const SessionRecord& s : sessions) {
    if (!IsRealSession(s)) continue;
    if (s.Line < 0 || s.Line >= lines) return false;
    const SubjectLineRecord& line = model.SubjectLines[s.Line];
    if (line.ID == NoEntry || s.SubjectName != line.SubjectNameIndex || s.Group != line.GroupIndex ||
        s.Teacher != line.TeacherIndex) {
      return false;
    }
    cells[s.Line] += s.Length;
  }
  // A connection's sessions stand in its layout as it is now: a line that
  // left the connection leaves a row its sessions still hold.
  for (const SessionRecord& s : sessions) {
    if (!IsNormalConnectionSession(s)) continue;
    const ConnectionRecord* connection = model.GetConnection(s.Connection);
    const ConnectionCell* cell = connection && s.LayoutRow < connection->Rows
                                     ? model.GetConnectionCell(s.Connection, s.LayoutRow, s.LayoutColumn)
                                     : nullptr;
    if (!cell) return false;
    const bool cellHasLine = cell->Line >= 0 && cell->Line < SubjectLineCapacity;
    if (IsRealSession(s) ? cell->Line != s.Line : cellHasLine) return false;
  }
  for (int l = 0; l < lines; ++l) {
    const SubjectLineRecord& line = model.SubjectLines[l];
    if (line.ID != NoEntry && cells[l] != HoursTextToHalfHours(FieldText(line.NHORAS))) return false;
  }
  return true;
}

int BringSessionsInStepWithLines() {
  SessionsInStep sync;
  const int rebuilt = sync.Bring();
  sync.Keep();
  return rebuilt;
}

int SessionsInStep::Bring() {
  if (SessionTableFitsLines()) return 0;
  SessionTableSnapshot& before = before_;
  if (!before.Take()) return 0;
  TimetableModel& model = Model();
  try {
    connections_ = model.Connections;
    layouts_ = model.ConnectionLists;
  } catch (const std::bad_alloc&) {
    before_ = SessionTableSnapshot{};
    return 0;
  }
  dataModified_ = model.DataModified;
  reorganised_ = model.SessionsReorganised;
  warningChecks_ = model.WarningChecksWanted;
  version_ = DataFileVersion();
  placing_ = PlacingSession;
  // Not the automatic reorganisation: its note does not apply. The option
  // is the user's again on every way out.
  struct OptionHeld {
    bool kept = AutoReorganise;
    OptionHeld() { AutoReorganise = false; }
    ~OptionHeld() { AutoReorganise = kept; }
    OptionHeld(const OptionHeld&) = delete;
    OptionHeld& operator=(const OptionHeld&) = delete;
  } automatic;
  // The matching marks the old records it carries over: it works on a copy,
  // so that Undo puts back the records as they were.
  std::vector<SessionRecord> old;
  try {
    old.assign(before.Sessions().begin(), before.Sessions().end());
  } catch (const std::bad_alloc&) {
    before_ = SessionTableSnapshot{};
    return 0;
  }
  rebuilt_ = RegenerateFrom(before, old, [] {}, &lostNote_) == 1;
  return rebuilt_ ? 1 : 0;
}

void SessionsInStep::Keep() {
  if (!lostNote_.empty()) {
    platform::UI().ShowMessage(AttentionTitle, lostNote_, platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
  }
  lostNote_.clear();
  rebuilt_ = false;
}

void SessionsInStep::Undo() {
  if (!rebuilt_) return;
  TimetableModel& model = Model();
  before_.Restore();
  model.Connections = std::move(connections_);
  model.ConnectionLists = std::move(layouts_);
  // The layouts put back are those of the sessions put back; the next use
  // derives them from the lines again.
  model.KeysPending = true;
  model.DataModified = dataModified_;
  model.SessionsReorganised = reorganised_;
  model.WarningChecksWanted = warningChecks_;
  DataFileVersion() = version_;
  PlacingSession = placing_;
  lostNote_.clear();
  rebuilt_ = false;
}

int SwitchTimeUnit(bool halfHours) {
  TimetableModel& model = Model();
  const int fromUnit = TimeUnitCells();
  const int toUnit = halfHours ? 1 : 2;
  if (fromUnit == toUnit) return 1;
  SessionTableSnapshot before;
  std::vector<SessionRecord> old;
  std::vector<ConnectionRecord> connections;
  std::vector<ConnectionArrays> layouts;
  try {
    if (!before.Take()) throw std::bad_alloc();
    old = InTimeUnit(before.Sessions(), fromUnit, toUnit);
    connections = model.Connections;
    layouts = model.ConnectionLists;
  } catch (const std::bad_alloc&) {
    platform::UI().ShowMessage(AttentionTitle, MessageText(SMemInsufRegen), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    return 0;
  }
  const int32_t mode = model.Parameters.HalfHourMode;
  model.Parameters.HalfHourMode = halfHours ? 1 : 0;
  // The layouts' columns are time units: they are laid out again in the new
  // ones.
  model.KeysPending = true;
  // The converted table is written one record per unit, as every version
  // from 'K' on keeps it.
  const char version = DataFileVersion();
  if (version < 'K') DataFileVersion() = 'K';
  return RegenerateFrom(before, old, [&] {
    model.Parameters.HalfHourMode = mode;
    model.Connections = std::move(connections);
    model.ConnectionLists = std::move(layouts);
    // What the failed preparation derived is derived again in this unit.
    model.KeysPending = true;
    DataFileVersion() = version;
    platform::UI().ShowMessage(AttentionTitle, MessageText(SUnidadSinCambio), platform::MessageIcon::Exclamation,
                               platform::MessageButtons::Ok);
  });
}

namespace {

// Step 2 of the recount: the teachers'-subject row of the session's line and
// group, and the counter of its chosen teacher there.
void CountWildcardChoice(SessionRecord& s) {
  TimetableModel& model = Model();
  const SubjectLineRecord* line = s.Line < model.SubjectLineCount ? model.GetSubjectLine(s.Line) : nullptr;
  if (!line || line->PROF[0] != '*') return;
  const EntityRecord* group = line->GroupIndex < ToBeChosen ? model.GetEntity(EntityTable::Groups, line->GroupIndex)
                                                            : nullptr;
  if (!group) return;
  const int rows = std::clamp<int>(model.TeacherSubjectCount, 0, TeacherSubjectCapacity);
  for (int j = 0; j < rows; ++j) {
    TeacherSubjectRecord& row = model.TeacherSubjects[j];
    if (row.SubjectNameIndex != line->SubjectNameIndex || FieldText(row.NIVEL) != FieldText(group->NIVEL) ||
        FieldText(row.CURSO) != FieldText(group->CURSO)) {
      continue;
    }
    s.TeacherSubject = j;
    for (int k = 0; k < 10; ++k) {
      const int32_t teacher = row.TeacherIndexes[k];
      if (teacher >= 0 && teacher < TeacherCapacity && teacher == s.ChosenTeacher) {
        if (row.ChoiceCounters[k] < 255) ++row.ChoiceCounters[k];
        break;
      }
    }
    return;
  }
}

bool Recounted(const SessionRecord& s) {
  return IsRealSession(s) && IsPlaced(s) && s.TeacherOverride >= ToBeChosen && s.Teacher >= ToBeChosen;
}

}  // namespace

void RecountWildcardTeacher(int session) {
  TimetableModel& model = Model();
  if (session < 0 || session > LastReadableSession()) return;
  SessionRecord& s = model.Sessions[session];
  if (!Recounted(s)) return;
  for (int e = 0; e < session; ++e) {
    const SessionRecord& earlier = model.Sessions[e];
    if (earlier.ChosenTeacher == s.ChosenTeacher && earlier.Line == s.Line) {
      s.TeacherSubject = earlier.TeacherSubject;
      return;
    }
  }
  CountWildcardChoice(s);
}

void RecountWildcardTeachers() {
  TimetableModel& model = Model();
  std::unordered_map<uint64_t, int> firstOfPair;
  const auto pairOf = [](const SessionRecord& s) { return uint64_t(uint32_t(s.Line)) << 32 | uint32_t(s.ChosenTeacher); };
  for (int i = 0; i <= LastReadableSession(); ++i) {
    SessionRecord& s = model.Sessions[i];
    if (Recounted(s)) {
      if (const auto earlier = firstOfPair.find(pairOf(s)); earlier != firstOfPair.end()) {
        s.TeacherSubject = model.Sessions[earlier->second].TeacherSubject;
      } else {
        CountWildcardChoice(s);
      }
    }
    firstOfPair.emplace(pairOf(s), i);
  }
}

int RebuildOccupancy() {
  TimetableModel& model = Model();
  const std::vector<int32_t> groups = model.GroupOccupancy;
  const std::vector<int32_t> teachers = model.TeacherOccupancy;
  const std::vector<int32_t> rooms = model.RoomOccupancy;
  std::fill(model.GroupOccupancy.begin(), model.GroupOccupancy.end(), FreeCell);
  std::fill(model.TeacherOccupancy.begin(), model.TeacherOccupancy.end(), FreeCell);
  std::fill(model.RoomOccupancy.begin(), model.RoomOccupancy.end(), FreeCell);

  const int last = LastReadableSession();
  const int unit = TimeUnitCells();
  const bool modified = model.DataModified;
  std::vector<uint8_t> seen(std::max(last + 1, 0), 0);
  for (int i = 0; i <= last; ++i) {
    if (seen[i]) continue;
    int reference = -1;
    WalkRing(i, [&](int index) {
      seen[index] = 1;
      const SessionRecord& s = model.Sessions[index];
      if (reference < 0 && IsRealSession(s) && IsPlaced(s)) reference = index;
      return true;
    });
    if (reference < 0) continue;
    // A placement keeps the ring's flags; only a ring that no longer fits
    // loses them with its cell.
    const SessionRecord& r = model.Sessions[reference];
    PlaceRing(i, r.PlacedCell - (r.ConnectionOffset + r.BlockPosition) * unit);
  }
  model.DataModified = modified;

  int differing = 0;
  for (std::size_t c = 0; c < groups.size(); ++c) differing += groups[c] != model.GroupOccupancy[c];
  for (std::size_t c = 0; c < teachers.size(); ++c) differing += teachers[c] != model.TeacherOccupancy[c];
  for (std::size_t room = 0; room * RoomOccupancyCells < rooms.size(); ++room) {
    for (int c = 0; c < GridCells; ++c) {
      std::array<int32_t, RoomLayerCount> was;
      std::array<int32_t, RoomLayerCount> now;
      for (int layer = 0; layer < RoomLayerCount; ++layer) {
        was[layer] = rooms[room * RoomOccupancyCells + layer * GridCells + c];
        now[layer] = model.RoomOccupancy[room * RoomOccupancyCells + layer * GridCells + c];
      }
      std::sort(was.begin(), was.end());
      std::sort(now.begin(), now.end());
      differing += was != now;
    }
  }
  return differing;
}
