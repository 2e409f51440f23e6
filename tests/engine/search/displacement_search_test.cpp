// The displacement search: failed searches leave the timetable exactly as
// they found it (random partial timetables at depths 1 to 3), depth 0 takes
// only free cells, one displacement, the three results (placed, not placed,
// aborted by a stop, a skip or a lack of memory), the order of the candidate
// cells, and the combinations of advanced generation.
#include "engine/search/displacement_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/model/cell_codes.h"
#include "engine/model/session_rings.h"
#include "engine/model/text_utilities.h"
#include "engine/search/feasibility_test.h"
#include "support/run_fixture.h"
#include "support/timetable_builder.h"

namespace {

class DisplacementSearch : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    rings_ = RingBuilder{};
  }

  int CellsPerDayNow() const { return Model().Parameters.HoursPerDay * 2; }
  int Cell(int day, int hour) const { return day * CellsPerDayNow() + hour * 2; }
  SessionRecord& S(int index) { return Model().Sessions[index]; }

  // A line whose grid allows only the given cells (the first one coded "o",
  // wanted, the others "."), and a ring of one hour of it.
  int RingAllowedAt(int group, int teacher, int room, std::initializer_list<int> cells, const char* subject) {
    const int line = AddSubjectLine(subject, group, teacher, room);
    char* grid = Model().SubjectLines[line].CUAD;
    std::memset(grid, 'z', GridCells);
    bool first = true;
    for (int cell : cells) {
      std::memset(grid + cell, first ? 'o' : '.', 2);
      first = false;
    }
    return rings_.Add({{.line = line, .group = group, .teacher = teacher, .room = room}});
  }

  void SetFlags(int ring, uint8_t flags) {
    WalkRing(ring, [&](int i) {
      S(i).SessionFlags = flags;
      return true;
    });
  }

  // The days of the candidate cells in order, each run of one day once.
  std::vector<int> CandidateDays(int session) {
    CandidateCellList list;
    const int count = ListCandidateCells(session, list);
    std::vector<int> days;
    for (int k = 0; k < count; ++k) {
      const int day = list[k] / CellsPerDayNow();
      if (days.empty() || days.back() != day) days.push_back(day);
    }
    return days;
  }

  // The listing's cells as day bits, passing over `excluded`.
  CandidateDayBits ListedAsDays(int session, int excluded) {
    CandidateCellList list;
    const int count = ListCandidateCells(session, list);
    CandidateDayBits days{};
    for (int k = 0; k < count; ++k) {
      if (list[k] != excluded) days[list[k] / CellsPerDayNow()] |= uint64_t{1} << (list[k] % CellsPerDayNow());
    }
    return days;
  }

  // Skipping the listing draws as many random numbers as listing does.
  void ExpectSkippingDrawsAsListing(int session) {
    for (uint32_t seed : {5u, 6u}) {
      InjectRandomSeed(seed);
      SeedRandom();
      CandidateCellList list;
      (void)ListCandidateCells(session, list);
      const int afterListing = RandomBelow(1 << 30);
      SeedRandom();
      SkipRandom(OfferCandidateCells(session, -1).draws);
      EXPECT_EQ(RandomBelow(1 << 30), afterListing) << "session " << session << " seed " << seed;
    }
  }

  RingBuilder rings_;
};

// --- Undo ----------------------------------------------------------------------------

// Every placed session stands in the grids of its group, teacher and room,
// and nothing else does: no double booking, room layers packed from the
// first within the cell's capacity.
void ExpectOccupancyMatchesSessions() {
  TimetableModel& model = Model();
  std::vector<int32_t> groups(std::size_t(model.GroupCount) * GridCells, FreeCell);
  std::vector<int32_t> teachers(std::size_t(model.TeacherCount) * GridCells, FreeCell);
  std::vector<std::vector<int32_t>> rooms(std::size_t(model.RoomCount) * GridCells);
  for (int i = 0; i <= model.LastSessionIndex; ++i) {
    const SessionRecord& s = model.Sessions[i];
    if (!IsRealSession(s) || s.PlacedCell == NotPlaced) continue;
    const MemberCells cells = CellsOf(s, RingCell(s));
    for (int c = cells.first; c < cells.end; ++c) {
      for (auto [table, grid] : {std::pair{EntityTable::Groups, &groups}, std::pair{EntityTable::Teachers, &teachers}}) {
        const int32_t entity = PlacementEntity(s, table);
        if (entity == NoEntry) continue;
        int32_t& slot = (*grid)[std::size_t(entity) * GridCells + c];
        EXPECT_EQ(slot, FreeCell) << "double booking at cell " << c;
        slot = i;
      }
      const int32_t room = PlacementEntity(s, EntityTable::Rooms);
      if (room != NoEntry) rooms[std::size_t(room) * GridCells + c].push_back(i);
    }
  }
  EXPECT_TRUE(std::equal(groups.begin(), groups.end(), model.GroupOccupancy.begin()));
  EXPECT_TRUE(std::equal(teachers.begin(), teachers.end(), model.TeacherOccupancy.begin()));
  for (int r = 0; r < model.RoomCount; ++r) {
    const int32_t* grid = model.Occupancy(EntityTable::Rooms, r);
    for (int c = 0; c < GridCells; ++c) {
      std::vector<int32_t> held;
      for (int layer = 0; layer < RoomLayerCount && grid[layer * GridCells + c] != FreeCell; ++layer) {
        held.push_back(grid[layer * GridCells + c]);
      }
      std::vector<int32_t>& expected = rooms[std::size_t(r) * GridCells + c];
      std::sort(held.begin(), held.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(held, expected) << "room " << r << " cell " << c;
      EXPECT_LE(static_cast<int>(held.size()), ParallelCapacity(model.Rooms[r].CUAD[c]));
    }
  }
}

// A tight school on 3 days of 4 hours: 4 groups of about 11 hours in blocks
// of one and two hours, 4 teachers, 3 rooms (R0 takes two classes at
// once), some lines choosing their room among "R*" and some rings of two
// groups taught together; the rings packed in random order, each at the
// first random cell where it does not clash, and a tenth of the placed ones
// fixed. Answers the heads of the rings left unplaced.
std::vector<int> BuildTightSchool(RingBuilder& rings, std::mt19937& random) {
  TimetableModel& model = Model();
  model.Parameters.DaysPerWeek = 3;
  model.Parameters.HoursPerDay = 4;
  model.UpdateDayBands();
  const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int g = 0; g < 4; ++g) AddEntity(EntityTable::Groups, "G" + std::to_string(g));
  for (int t = 0; t < 4; ++t) {
    AddEntity(EntityTable::Teachers, "T" + std::to_string(t));
    model.Teachers[t].MAXHDIA = 3;
  }
  for (int r = 0; r < 3; ++r) AddEntity(EntityTable::Rooms, "R" + std::to_string(r));
  std::memset(model.Rooms[0].CUAD, '2', GridCells);

  std::vector<int> heads;
  for (int g = 0; g < 4; ++g) {
    int hours = 0;
    for (int l = 0; hours < 11; ++l) {
      const int teacher = below(4);
      const bool chosenRoom = below(4) == 0;
      const int room = chosenRoom ? NoEntry : below(3);
      const int line = AddSubjectLine("S" + std::to_string(g) + std::to_string(l), g, teacher, room);
      if (chosenRoom) {
        SetField(model.SubjectLines[line].AULA[0], "R*");
        model.SubjectLines[line].RoomIndex = ToBeChosen;
      }
      for (int block = 0; block < 2 && hours < 11; ++block) {
        const int units = 1 + below(2);
        TestMember member{.line = line, .group = g, .teacher = teacher, .room = room};
        int head = 0;
        if (units == 1 && below(5) == 0) {
          // Taught together with a group of the other pair.
          const int partnerGroup = (g + 2) % 4;
          const int partnerTeacher = (teacher + 1) % 4;
          const int partnerLine = AddSubjectLine("P" + std::to_string(line), partnerGroup, partnerTeacher, NoEntry);
          head = rings.Add({member, {.line = partnerLine, .group = partnerGroup, .teacher = partnerTeacher}});
        } else {
          head = rings.AddBlock(units, member);
        }
        if (chosenRoom) {
          for (int i = head; i < rings.Count(); ++i) {
            if (model.Sessions[i].Line == line) model.Sessions[i].Room = ToBeChosen;
          }
        }
        heads.push_back(FindRingHead(head));
        hours += units;
      }
    }
  }

  std::shuffle(heads.begin(), heads.end(), random);
  std::vector<int> starts;
  for (int c = 0; c < WeekCellCount(); c += 2) starts.push_back(c);
  std::vector<int> unplaced;
  for (int head : heads) {
    std::shuffle(starts.begin(), starts.end(), random);
    for (int start : starts) {
      // A chosen room for the placement, as the generator would choose it.
      WalkRing(head, [&](int i) {
        if (model.Sessions[i].Room == ToBeChosen) model.Sessions[i].ChosenRoom = below(3);
        return true;
      });
      PlaceRing(head, start);
      if (model.Sessions[head].PlacedCell != NotPlaced) break;
    }
    if (model.Sessions[head].PlacedCell == NotPlaced) {
      WalkRing(head, [&](int i) {
        model.Sessions[i].ChosenRoom = NoEntry;
        return true;
      });
      unplaced.push_back(head);
    } else if (below(10) == 0) {
      WalkRing(head, [&](int i) {
        model.Sessions[i].SessionFlags = SessionFixed;
        return true;
      });
    }
  }
  return unplaced;
}

TEST_F(DisplacementSearch, FailedSearchesLeaveTheTimetableExactlyAsBefore) {
  for (int depth : {1, 2, 3}) {
    int undone = 0;
    int placed = 0;
    for (int trial = 0; trial < 24; ++trial) {
      SCOPED_TRACE("depth " + std::to_string(depth) + " trial " + std::to_string(trial));
      SetUp();
      std::mt19937 random(1000 * depth + trial);
      const std::vector<int> unplaced = BuildTightSchool(rings_, random);
      if (unplaced.empty()) continue;
      const int ring = unplaced[random() % unplaced.size()];
      const std::vector<int32_t> fixedCells = [&] {
        std::vector<int32_t> cells;
        for (int i = 0; i <= Model().LastSessionIndex; ++i) {
          cells.push_back(S(i).SessionFlags & SessionFixed ? S(i).PlacedCell : -2);
        }
        return cells;
      }();
      // Deep searches of a crowded week are long: a budget of tests stops
      // half of them at some point, which must leave the timetable as before
      // too.
      host_.requestAtPoll = trial % 2 == 0 ? 1 + static_cast<int>(random() % 2000) : 20000;
      const TimetableSnapshot before = TimetableSnapshot::Take();

      const SearchResult result = Search(ring, depth);
      EXPECT_EQ(CurrentRun().SearchMemoryUsed, 0);
      if (result == SearchResult::Placed) {
        ++placed;
        EXPECT_NE(S(ring).PlacedCell, NotPlaced);
        ExpectOccupancyMatchesSessions();
        for (int i = 0; i <= Model().LastSessionIndex; ++i) {
          if (fixedCells[i] != -2) {
            EXPECT_EQ(S(i).PlacedCell, fixedCells[i]) << "fixed session " << i << " moved";
          }
        }
        continue;
      }
      EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
      if (host_.changes > 1) ++undone;  // something was placed and taken back
    }
    SCOPED_TRACE("depth " + std::to_string(depth));
    EXPECT_GT(undone, 0);
    EXPECT_GT(placed, 0);
  }
}

// At its last level the search asks only whether a ring fits without
// displacing. The quick answer agrees with the full test at every cell,
// polls the host as often and changes nothing, though it keeps its answers
// from ask to ask: they must follow the grids through the rollbacks of a
// search and through changes made between searches. And the level's answer
// for all its candidates at once, that the hard rules refuse every one,
// agrees with asking them one by one.
TEST_F(DisplacementSearch, TheLastLevelsQuickAnswerAgreesWithTheFullTest) {
  int compared = 0;
  int refusedAtOnce = 0;
  for (int trial = 0; trial < 6; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    SetUp();
    std::mt19937 random(77 + trial);
    std::vector<int> unplaced = BuildTightSchool(rings_, random);
    // Every third ring taken out again, so that some cells are free.
    std::vector<int> placed;
    for (int i = 0; i <= Model().LastSessionIndex; ++i) {
      if (S(i).PlacedCell == NotPlaced || FindRingHead(i) != i || (S(i).SessionFlags & SessionFixed)) continue;
      if (placed.size() % 3 == 2) {
        RemoveRing(i);
        unplaced.push_back(i);
      }
      placed.push_back(i);
    }
    std::erase_if(placed, [&](int ring) { return S(ring).PlacedCell == NotPlaced; });
    ASSERT_FALSE(placed.empty());
    // Rings that choose a room last: their tests leave choices to take back,
    // and so new grids, which would spare the others' kept answers.
    std::stable_partition(unplaced.begin(), unplaced.end(), [&](int ring) {
      bool chooses = false;
      WalkRing(ring, [&](int i) {
        chooses |= S(i).Room == ToBeChosen;
        return true;
      });
      return !chooses;
    });

    MemoScope memos;  // as the run's loops hold one
    UndoLog log;
    SetActiveUndoLog(&log);
    const auto compare = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int ring : unplaced) {
        if (S(ring).PlacedCell != NotPlaced) continue;
        for (int cell = 0; cell < WeekCellCount(); ++cell) {
          DisplacementList quickList;
          DisplacementList fullList;
          const int polls = host_.polls;
          const TimetableSnapshot before = TimetableSnapshot::Take();
          const bool quick = RingFitsWithoutDisplacing(ring, cell, 0, 0, 0, 0, quickList);
          // A room choice may stay after a test that lists rings to move:
          // each test starts from the same timetable.
          log.RollBack(0);
          const int full = TestRingAtCell(ring, cell, 0, 0, 0, 0, fullList);
          log.RollBack(0);
          ASSERT_EQ(quick, full == 0) << "ring " << ring << " cell " << cell;
          EXPECT_EQ(host_.polls - polls, 2);
          EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
          ++compared;
        }
        CandidateCellList candidates;
        const int count = ListCandidateCells(ring, candidates);
        // The cells offered without listing are those listed, less the one
        // passed over.
        const int excluded = count > 0 ? candidates[count / 2] : -1;
        const CandidateOffer offer = OfferCandidateCells(ring, excluded);
        EXPECT_EQ(offer.count, count - (count > 0 ? 1 : 0));
        EXPECT_EQ(offer.days, ListedAsDays(ring, excluded)) << "ring " << ring;
        EXPECT_EQ(OfferCandidateCells(ring, -1).count, count);
        bool anyFree = false;
        for (int k = 0; k < count && !anyFree; ++k) {
          bool free = true;
          WalkRing(ring, [&](int member) {
            DisplacementList list;
            ClearDisplacementList(list);
            if (IsRealSession(S(member))) free = free && FindCellConflicts(member, candidates[k], list, 0) == 0;
            return free;
          });
          log.RollBack(0);
          anyFree = free;
        }
        LastLevelTest level(ring, 0, 0, 0, 0);
        const int polls = host_.polls;
        if (level.RefusesEvery(offer.days)) {
          ASSERT_FALSE(anyFree) << "ring " << ring;
          ++refusedAtOnce;
        } else if (!anyFree) {
          // Only a ring with choices to make is asked cell by cell.
          bool chooses = false;
          WalkRing(ring, [&](int i) {
            chooses |= S(i).Room == ToBeChosen || S(i).ChosenRoom != NoEntry ||
                       (S(i).Teacher == ToBeChosen && S(i).ChosenTeacher == NoEntry);
            return true;
          });
          EXPECT_TRUE(chooses) << "ring " << ring;
        }
        EXPECT_EQ(host_.polls, polls);
      }
    };
    compare("first asked");
    compare("asked again");
    // A search that displaces, placing the ring or taking everything back.
    SetActiveUndoLog(nullptr);
    (void)Search(unplaced.front(), 1);
    SetActiveUndoLog(&log);
    compare("after a search");
    // Changes made between searches: a ring taken out, another put in.
    SetActiveUndoLog(nullptr);
    RemoveRing(placed[random() % placed.size()]);
    for (int cell = 0; cell < WeekCellCount() && S(unplaced.back()).PlacedCell == NotPlaced; cell += 2) {
      PlaceRing(unplaced.back(), cell);
    }
    SetActiveUndoLog(&log);
    compare("after changes between searches");
    SetActiveUndoLog(nullptr);
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(refusedAtOnce, 20);
}

// The answers the last level keeps hold only while memos are in force:
// what writes the grids outside the run's loops (opening a file, the record
// hooks, the week's structure) says nothing to them, and a cell taken that
// way is taken, asked with or without memos.
TEST_F(DisplacementSearch, TheLastLevelsAnswersDoNotOutliveChangesMadeOutsideARun) {
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int otherGroup = AddEntity(EntityTable::Groups, "G2");
  const int teacher = AddEntity(EntityTable::Teachers, "T1");
  Model().Teachers[teacher].MAXHDIA = 5;
  const int ring = RingAllowedAt(group, teacher, NoEntry, {Cell(0, 0)}, "MAT");
  const int other = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(1, 0)}, "FIS");
  int32_t* groupGrid = Model().Occupancy(EntityTable::Groups, group);
  const auto fits = [&] {
    DisplacementList list;
    return RingFitsWithoutDisplacing(ring, Cell(0, 0), 0, 0, 0, 0, list);
  };
  const auto take = [&](int32_t held) {
    groupGrid[Cell(0, 0)] = held;
    groupGrid[Cell(0, 0) + 1] = held;
  };

  EXPECT_TRUE(fits());
  take(other);
  EXPECT_FALSE(fits()) << "asked with no memos in force";
  take(FreeCell);
  EXPECT_TRUE(fits());
  {
    MemoScope memos;
    EXPECT_TRUE(fits());
  }
  take(other);
  MemoScope memos;
  EXPECT_FALSE(fits()) << "asked in the next run";
}

// --- Placing and displacing -------------------------------------------------------------

TEST_F(DisplacementSearch, DepthZeroTakesOnlyFreeCellsAndDepthOneDisplacesOneRing) {
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int otherGroup = AddEntity(EntityTable::Groups, "G2");
  const int teacher = AddEntity(EntityTable::Teachers, "T1");
  Model().Teachers[teacher].MAXHDIA = 5;
  // The ring wants the first hour of Monday, where another ring of its
  // teacher stands, and may take the second; the other ring may go to
  // Wednesday.
  const int ring = RingAllowedAt(group, teacher, NoEntry, {Cell(0, 0), Cell(0, 1)}, "MAT");
  const int other = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(0, 0), Cell(2, 0)}, "FIS");
  PlaceRing(other, Cell(0, 0));

  EXPECT_EQ(Search(ring, 0), SearchResult::Placed);
  EXPECT_EQ(S(ring).PlacedCell, Cell(0, 1));
  EXPECT_EQ(S(other).PlacedCell, Cell(0, 0));

  RemoveRing(ring);
  SearchNode* root = NewSearchNode();
  root->Entries[0].Ring = ring;
  ASSERT_EQ(SearchDisplacements(root, 1, 0, 0, 0, 0), SearchResult::Placed);
  EXPECT_EQ(S(ring).PlacedCell, Cell(0, 0));
  EXPECT_EQ(S(other).PlacedCell, Cell(2, 0));
  const SearchEntry& placed = root->Entries[0];
  EXPECT_EQ(placed.NewCell, Cell(0, 0));
  ASSERT_NE(placed.Child, nullptr);
  const SearchEntry& displaced = placed.Child->Entries[0];
  EXPECT_EQ(displaced.Ring, other);
  EXPECT_EQ(displaced.OldCell, Cell(0, 0));
  EXPECT_EQ(displaced.NewCell, Cell(2, 0));
  EXPECT_EQ(displaced.Parent, root);
  EXPECT_EQ(placed.Child->Entries[1].Ring, -1);
  EXPECT_TRUE(S(ring).SessionFlags & SessionSearchMark);
  EXPECT_TRUE(S(other).SessionFlags & SessionSearchMark);
  EXPECT_TRUE(FindRingOnSearchPath(root, other));
  FreeSearchNode(root);
  EXPECT_EQ(CurrentRun().SearchMemoryUsed, 0);
  ExpectOccupancyMatchesSessions();
}

// A candidate whose displaced ring finds no other place fails; the entry
// goes on, and a later free candidate places the ring: the search succeeds.
TEST_F(DisplacementSearch, ALaterCandidateSucceedsAfterAFailedDisplacement) {
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int otherGroup = AddEntity(EntityTable::Groups, "G2");
  const int teacher = AddEntity(EntityTable::Teachers, "T1");
  Model().Teachers[teacher].MAXHDIA = 5;
  // The ring wants Monday's first hour, held by a ring of its teacher that
  // may stand nowhere else; its third hour is free.
  const int ring = RingAllowedAt(group, teacher, NoEntry, {Cell(0, 0), Cell(0, 2)}, "MAT");
  const int stuck = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(0, 0)}, "FIS");
  PlaceRing(stuck, Cell(0, 0));

  SearchNode* root = NewSearchNode();
  root->Entries[0].Ring = ring;
  ASSERT_EQ(SearchDisplacements(root, 1, 0, 0, 0, 0), SearchResult::Placed);
  EXPECT_GE(host_.polls, 2) << "the first candidate was tried";
  EXPECT_EQ(S(ring).PlacedCell, Cell(0, 2));
  EXPECT_EQ(S(stuck).PlacedCell, Cell(0, 0));
  EXPECT_EQ(root->Entries[0].NewCell, Cell(0, 2));
  EXPECT_EQ(root->Entries[0].Child, nullptr);
  FreeSearchNode(root);
  ExpectOccupancyMatchesSessions();
}

TEST_F(DisplacementSearch, TheRootNeverTakesTheCellItMustAvoidNorDisplacesAFixedRing) {
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int otherGroup = AddEntity(EntityTable::Groups, "G2");
  const int teacher = AddEntity(EntityTable::Teachers, "T1");
  Model().Teachers[teacher].MAXHDIA = 5;
  const int ring = RingAllowedAt(group, teacher, NoEntry, {Cell(1, 0), Cell(1, 2)}, "MAT");
  EXPECT_EQ(Search(ring, 0, Cell(1, 0)), SearchResult::Placed);
  EXPECT_EQ(S(ring).PlacedCell, Cell(1, 2));

  RemoveRing(ring);
  const int blocker = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(1, 2), Cell(3, 0)}, "FIS");
  PlaceRing(blocker, Cell(1, 2));
  SetFlags(blocker, SessionFixed);
  const TimetableSnapshot before = TimetableSnapshot::Take();
  EXPECT_EQ(Search(ring, 2, Cell(1, 0)), SearchResult::NotPlaced);
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
}

TEST_F(DisplacementSearch, ARingLeftPlacedByItsCallerNeverDisplacesItself) {
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int otherGroup = AddEntity(EntityTable::Groups, "G2");
  const int teacher = AddEntity(EntityTable::Teachers, "T1");
  Model().Teachers[teacher].MAXHDIA = 5;
  // The ring stands on Monday, where its teacher is least loaded, and may
  // also take the second hour of Monday or Wednesday. At the second hour of
  // Monday it would have to move itself away (its subject is already taught
  // that day): that cell is refused, and Wednesday takes it.
  const int ring = RingAllowedAt(group, teacher, NoEntry, {Cell(0, 0), Cell(0, 1), Cell(2, 0)}, "MAT");
  for (int day = 1; day < 5; ++day) {
    for (int hour : {2, 3}) {
      const int load = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(day, hour)}, "FIS");
      PlaceRing(load, Cell(day, hour));
    }
  }
  PlaceRing(ring, Cell(0, 0));

  SearchNode* root = NewSearchNode();
  root->Entries[0].Ring = ring;
  ASSERT_EQ(SearchDisplacements(root, 1, 0, 0, 0, 0), SearchResult::Placed);
  EXPECT_EQ(S(ring).PlacedCell, Cell(2, 0));
  EXPECT_EQ(root->Entries[0].NewCell, Cell(2, 0));
  EXPECT_EQ(root->Entries[0].Child, nullptr);
  FreeSearchNode(root);
  ExpectOccupancyMatchesSessions();
}

// --- Stops, skips and memory --------------------------------------------------------------

class InterruptedSearch : public DisplacementSearch {
 protected:
  // A ring that must displace another to find a place, where the other's
  // first candidate is refused (a fixed ring of its teacher stands there)
  // and its second, on the same day, is free.
  void SetUp() override {
    DisplacementSearch::SetUp();
    const int groups[] = {AddEntity(EntityTable::Groups, "G1"), AddEntity(EntityTable::Groups, "G2"),
                          AddEntity(EntityTable::Groups, "G3")};
    const int teachers[] = {AddEntity(EntityTable::Teachers, "T1"), AddEntity(EntityTable::Teachers, "T2")};
    for (int t : teachers) Model().Teachers[t].MAXHDIA = 5;
    ring_ = RingAllowedAt(groups[0], teachers[0], NoEntry, {Cell(0, 0)}, "MAT");
    other_ = RingAllowedAt(groups[1], teachers[0], NoEntry, {Cell(3, 0), Cell(0, 0), Cell(3, 2)}, "FIS");
    const int fixed = RingAllowedAt(groups[2], teachers[0], NoEntry, {Cell(3, 0)}, "QUI");
    PlaceRing(other_, Cell(0, 0));
    PlaceRing(fixed, Cell(3, 0));
    SetFlags(fixed, SessionFixed);
    CurrentRun().RunWalkIndex = 5;
  }

  int ring_ = 0, other_ = 0;
};

TEST_F(InterruptedSearch, UninterruptedTheRingFindsItsPlace) {
  EXPECT_EQ(Search(ring_, 1), SearchResult::Placed);
  EXPECT_EQ(S(ring_).PlacedCell, Cell(0, 0));
  EXPECT_EQ(S(other_).PlacedCell, Cell(3, 2));
  EXPECT_EQ(host_.polls, 3);
}

TEST_F(InterruptedSearch, StopOrSkipDuringTheSearchAbortsAndTakesEverythingBack) {
  for (RunState request : {RunState::RunStopped, RunState::RunSkipSession}) {
    SCOPED_TRACE(static_cast<int>(request));
    SetUp();
    host_.request = request;
    host_.requestAtPoll = 2;  // while the displaced ring tries its first cell
    const TimetableSnapshot before = TimetableSnapshot::Take();
    EXPECT_EQ(Search(ring_, 1), SearchResult::Aborted);
    EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
    EXPECT_EQ(host_.polls, 2);
    EXPECT_EQ(CurrentRun().State, request);
    // Only a stop marks the walk as stopped from inside.
    EXPECT_EQ(CurrentRun().RunWalkIndex, request == RunState::RunStopped ? SearchAbortIndex : 5);
  }
}

TEST_F(InterruptedSearch, NoRunningStateNoCandidateTried) {
  CurrentRun().State = RunState::RunStopped;
  EXPECT_EQ(Search(ring_, 1), SearchResult::Aborted);
  EXPECT_EQ(host_.polls, 0);
  EXPECT_EQ(CurrentRun().RunWalkIndex, SearchAbortIndex);
}

TEST_F(InterruptedSearch, NoMemoryForADisplacementAbortsAndSkipsTheSession) {
  LimitSearchNodes(1);  // the root only
  const TimetableSnapshot before = TimetableSnapshot::Take();
  EXPECT_EQ(Search(ring_, 1), SearchResult::Aborted);
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");
  EXPECT_EQ(host_.memoryTags, std::vector<std::string>{"EN RECURRE 2"});
  EXPECT_EQ(CurrentRun().State, RunState::RunSkipSession);
  EXPECT_EQ(CurrentRun().RunWalkIndex, SearchAbortIndex);
  EXPECT_EQ(CurrentRun().SearchMemoryUsed, 0);
}

// --- Advanced generation ---------------------------------------------------------------------

TEST_F(InterruptedSearch, AdvancedGenerationRecordsEveryAlternativeAndPlacesNothing) {
  CurrentRun().Parameters.AdvancedGeneration = 1;
  // A second, free cell for the ring besides the one it must clear.
  std::memset(Model().SubjectLines[S(ring_).Line].CUAD + Cell(4, 1), '.', 2);
  const TimetableSnapshot before = TimetableSnapshot::Take();
  EXPECT_EQ(Search(ring_, 1), SearchResult::NotPlaced);
  EXPECT_EQ(TimetableSnapshot::Take().DifferenceFrom(before), "");

  TimetableModel& model = Model();
  ASSERT_EQ(model.CombinationCount, 2);
  EXPECT_EQ(host_.combinationsShown, 2);
  // In the order their days came up.
  const bool displacingFirst = model.Combinations[0].MoveCount == 2;
  const CombinationRecord& displacing = model.Combinations[displacingFirst ? 0 : 1];
  const CombinationRecord& free = model.Combinations[displacingFirst ? 1 : 0];
  ASSERT_EQ(displacing.MoveCount, 2);
  EXPECT_EQ(displacing.Moves[0].Session, ring_);
  EXPECT_EQ(displacing.Moves[0].NewCell, Cell(0, 0));
  EXPECT_EQ(displacing.Moves[0].OldCell, -1);
  EXPECT_EQ(displacing.Moves[1].Session, other_);
  EXPECT_EQ(displacing.Moves[1].NewCell, Cell(3, 2));
  EXPECT_EQ(displacing.Moves[1].OldCell, Cell(0, 0));
  ASSERT_EQ(free.MoveCount, 1);
  EXPECT_EQ(free.Moves[0].NewCell, Cell(4, 1));

  // With 200 recorded, nothing more is tried.
  host_.polls = 0;
  model.CombinationCount = CombinationCapacity;
  EXPECT_EQ(Search(ring_, 1), SearchResult::NotPlaced);
  EXPECT_EQ(host_.polls, 0);
}

// --- Candidate cells ------------------------------------------------------------------------

TEST_F(DisplacementSearch, DaysAreVisitedEverySecondDay) {
  TimetableModel& model = Model();
  ASSERT_TRUE(model.AllocateSubjectLineDerived());
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int otherGroup = AddEntity(EntityTable::Groups, "G2");
  const int teacher = AddEntity(EntityTable::Teachers, "T1");

  // Five days and three weekly sessions: from the first day, whatever the
  // teacher's load.
  const int line = AddSubjectLine("MAT", group, teacher, NoEntry);
  model.SubjectLineDerived[line].WeeklySessions = 3;
  const int ring = rings_.Add({{.line = line, .group = group, .teacher = teacher}});
  const int load = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(0, 0)}, "FIS");
  PlaceRing(load, Cell(0, 0));
  for (uint32_t seed : {1u, 2u, 3u}) {
    InjectRandomSeed(seed);
    SeedRandom();
    EXPECT_EQ(CandidateDays(ring), (std::vector<int>{0, 2, 4, 1, 3}));
  }
  ExpectSkippingDrawsAsListing(ring);
  // Without a teacher no day is weighed, and no number drawn for it.
  const int untaught = RingAllowedAt(group, NoEntry, NoEntry, {Cell(1, 2), Cell(3, 0)}, "LEN");
  ExpectSkippingDrawsAsListing(untaught);

  // Six days: from the teacher's least loaded day, then the days the first
  // pass missed.
  model.Parameters.DaysPerWeek = 6;
  model.SubjectLineDerived[line].WeeklySessions = 2;
  RemoveRing(load);
  for (int day : {0, 2, 3, 4, 5}) {
    const int busy = RingAllowedAt(otherGroup, teacher, NoEntry, {Cell(day, 1)}, "FIS");
    PlaceRing(busy, Cell(day, 1));
  }
  EXPECT_EQ(CandidateDays(ring), (std::vector<int>{1, 3, 5, 2, 4, 0}));
  // Each day visited twice draws twice.
  ExpectSkippingDrawsAsListing(ring);
  ExpectSkippingDrawsAsListing(untaught);
  const CandidateOffer offer = OfferCandidateCells(untaught, Cell(3, 0));
  EXPECT_EQ(offer.count, 1);
  EXPECT_EQ(offer.days, ListedAsDays(untaught, Cell(3, 0)));
}

TEST_F(DisplacementSearch, HalfHourSessionsStartWhereTheirLengthAllows) {
  TimetableModel& model = Model();
  model.Parameters.HalfHourMode = 1;
  const int group = AddEntity(EntityTable::Groups, "G1");
  const auto positions = [&](int length) {
    const int line = AddSubjectLine("MAT", group, NoEntry, NoEntry);
    const int ring = rings_.Add({{.line = line, .group = group, .length = static_cast<int8_t>(length)}});
    CandidateCellList list;
    const int count = ListCandidateCells(ring, list);
    std::vector<int> monday;
    for (int k = 0; k < count; ++k) {
      if (list[k] < 12) monday.push_back(list[k]);
    }
    std::sort(monday.begin(), monday.end());
    return monday;
  };
  // Three half hours: every position where it still ends in the day.
  EXPECT_EQ(positions(3), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // An hour: on the hour only, the last one included.
  EXPECT_EQ(positions(2), (std::vector<int>{0, 2, 4, 6, 8, 10}));
  // Unless sessions may start at the half hour.
  model.Parameters.AllowMidHourSessions = 1;
  EXPECT_EQ(positions(2), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(DisplacementSearch, CandidatesFollowTheCellCodesWithinADay) {
  const int group = AddEntity(EntityTable::Groups, "G1");
  const int line = AddSubjectLine("MAT", group, NoEntry, NoEntry);
  char* lineGrid = Model().SubjectLines[line].CUAD;
  char* groupGrid = Model().Groups[group].CUAD;
  // Monday, hour by hour: ".", "p", "o", "d", "x", "z"; Tuesday: "a" at
  // hour 0, "d" at hours 3 and 5. A "d" of the mask comes from an "a" of the
  // line under a "d" of the group. Every other cell is absolutely
  // prohibited.
  std::memset(lineGrid, 'z', GridCells);
  const char monday[] = {'.', 'p', 'o', 'a', 'x', 'z'};
  for (int h = 0; h < 6; ++h) std::memset(lineGrid + Cell(0, h), monday[h], 2);
  for (int h : {0, 3, 5}) std::memset(lineGrid + Cell(1, h), 'a', 2);
  for (int cell : {Cell(0, 3), Cell(1, 3), Cell(1, 5)}) std::memset(groupGrid + cell, 'd', 2);
  const int ring = rings_.Add({{.line = line, .group = group}});

  CandidateCellList list;
  const int count = ListCandidateCells(ring, list);
  const std::vector<int32_t> cells(list.begin(), list.begin() + count);
  // "o", ".", "a", "d" from the end of the day, "p", "x"; Monday first.
  EXPECT_EQ(cells, (std::vector<int32_t>{Cell(0, 2), Cell(0, 0), Cell(0, 3), Cell(0, 1), Cell(0, 4), Cell(1, 0),
                                         Cell(1, 5), Cell(1, 3)}));
  EXPECT_EQ(list[count], -1);
}

}  // namespace
