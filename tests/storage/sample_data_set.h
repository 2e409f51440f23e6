// A complete small data set for the storage tests, written into the current
// model in the form a read gives back (departments named, room indices as
// the rooms' abbreviations give them, the option flags the data need), so
// that a write and a read return it unchanged.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/model/engine_state.h"
#include "engine/model/text_utilities.h"
#include "engine/model/timetable_model.h"
#include "support/timetable_builder.h"

namespace sample {

inline EntityRecord& AddEntityRecord(EntityTable table, const char* abbrev) {
  const int index = AddEntity(table, abbrev);
  EntityRecord& entity = Model().Table(table)[index];
  entity.N = 10 * (index + 1);
  return entity;
}

inline SubjectLineRecord& AddLineRecord(const char* subject, int subjectName, int group, int teacher, int room) {
  SubjectLineRecord& line = Model().SubjectLines[AddSubjectLine(subject, group, teacher, room)];
  line.SubjectNameIndex = subjectName;
  SetField(line.NHORAS, "2");
  SetField(line.SESI, "11");
  return line;
}

// A session of a line, linked to itself; rings are linked afterwards.
inline SessionRecord& AddSession(int line, int cell) {
  TimetableModel& model = Model();
  const int index = ++model.LastSessionIndex;
  SessionRecord& s = model.Sessions[index];
  const SubjectLineRecord& l = model.SubjectLines[line];
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.Line = line;
  s.SubjectName = l.SubjectNameIndex;
  s.Group = l.GroupIndex;
  s.Teacher = l.TeacherIndex;
  s.Room = l.RoomIndex;
  s.ChosenTeacher = s.SavedTeacher = s.ChosenRoom = s.SavedRoom = NoEntry;
  s.GroupOverride = s.TeacherOverride = s.RoomOverride = NoEntry;
  s.TeacherSubject = NoEntry;
  s.NextInRing = index;
  s.PlacedCell = cell;
  s.Length = 2;
  s.Type = ' ';
  s.BlockCount = 1;
  s.BlockLink = NoEntry;
  s.Connection = s.FlexibleConnection = s.ConnectionLevel = NoEntry;
  s.LayoutRow = s.LayoutColumn = NoByte;
  return s;
}

// Links sessions first..last into one ring, each to the one below it.
inline void LinkRing(int first, int last) {
  TimetableModel& model = Model();
  for (int i = first; i <= last; ++i) model.Sessions[i].NextInRing = i == first ? last : i - 1;
}

inline ConnectionCell EmptyCell() { return {NoEntry, 255, {}, -1, -1, 0, NoEntry, NoEntry, -1, -1}; }

// A layout of `rows` member rows over the whole week, every cell empty.
inline void AddLayout(int connection, int rows) {
  TimetableModel& model = Model();
  const GeneralParameters& p = model.Parameters;
  const int stride = p.DaysPerWeek * p.HoursPerDay * (p.HalfHourMode + 1);
  ConnectionRecord& record = model.Connections[connection];
  record.Rows = rows;
  record.Columns = stride;
  model.ConnectionLists[connection].LayoutCells.assign(std::size_t(rows + 1) * stride + 1, EmptyCell());
}

inline ConnectionCell& LayoutCell(int connection, int row, int column) {
  TimetableModel& model = Model();
  return model.ConnectionLists[connection].LayoutCells[std::size_t(row) * model.Connections[connection].Columns +
                                                        column];
}

// Groups 1A and 1B, teachers ANA, LUIS and EVA, rooms A1 (two sessions at
// once on Monday) and GYM, four subject lines (one with two rooms, two in
// connection 5), sessions placed in rings, connection layouts, free texts,
// notes, comments, teachers' subjects and a department line.
inline void Build() {
  TimetableModel& model = Model();
  GeneralParameters& p = model.Parameters;
  p.DaysPerWeek = 5;
  p.HoursPerDay = 8;
  p.Cuts[0] = 3;
  p.Cuts[1] = 6;
  p.MaxTeacherHoursPerDay = 6;
  p.MinTeacherHoursPerDay = 1;
  p.AllowMidHourSessions = 1;
  p.LockEntityNames = 1;
  p.UseAlternativeRooms = 1;
  p.UseUndeterminedRoom = 1;
  p.UsePreferenceMacros = 1;
  p.UseFlexibleConnections = 1;
  model.UpdateDayBands();

  const char* names[] = {"MAT", "LEN", "EF"};
  for (int i = 0; i < 3; ++i) {
    SubjectNameRecord& name = model.SubjectNames[model.SubjectNameCount++];
    std::memset(static_cast<void*>(&name), 0, sizeof name);
    name.ID = i;
    SetField(name.NOMBRE, std::string("Asignatura ") + names[i]);
    SetField(name.ABREV, names[i]);
    SetField(name.ABREV8, names[i]);
    SetField(name.DENIVEL, "ESO");
    SetField(name.DECURSO, "1");
    name.POND = 2;
    name.COLORFONDO = 0x40FF40 + i;
    name.ESTILOFOND = 4;
    name.ACTIV = i == 2;
  }

  EntityRecord& g1 = AddEntityRecord(EntityTable::Groups, "1A");
  SetField(g1.TURNO, "M");
  SetField(g1.NIVEL, "ESO");
  SetField(g1.CURSO, "1");
  SetField(g1.GRUPO, "A");
  SetField(g1.TUTOR, "Tutora \xD1uria");
  g1.CUAD[10] = 'x';
  SetField(g1.PREF, "A.00");
  EntityRecord& g2 = AddEntityRecord(EntityTable::Groups, "1B");
  SetField(g2.DESCRIP, "Grupo B");
  g2.MAXALUM = 30;

  const char* teachers[][2] = {{"ANA", "MATES"}, {"LUIS", "LENGUA"}, {"EVA", "-"}};
  for (auto& t : teachers) {
    EntityRecord& teacher = AddEntityRecord(EntityTable::Teachers, t[0]);
    SetField(teacher.NOMBRE, std::string("Profesor ") + t[0]);
    SetField(teacher.DEPART, t[1]);
    teacher.MAXHDIA = 5;
    teacher.MINHDIA = 1;
    teacher.CUAD[3] = 'p';
  }
  EntityRecord& a1 = AddEntityRecord(EntityTable::Rooms, "A1");
  std::memset(a1.CUAD, '2', 16);  // Monday: two sessions at once
  a1.Reserved516 = 7;
  EntityRecord& gym = AddEntityRecord(EntityTable::Rooms, "GYM");
  SetField(gym.EDIFICIO, "B");

  AddLineRecord("MAT", 0, 0, 0, 0);
  AddLineRecord("LEN", 1, 1, 1, 0).NCON = 5;
  SubjectLineRecord& ef = AddLineRecord("EF", 2, 0, 2, 1);
  SetField(ef.AULA[1], "A1");
  ef.RoomIndex = ToBeChosen;
  ef.NCON = 5;
  ef.NCONFLEX = 7;
  ef.NIVELCON = 1;
  SetField(ef.PREF, "B2");
  SubjectLineRecord& mat2 = AddLineRecord("MAT", 0, 1, 0, NoEntry);
  mat2.EDIFICIO = 'B';
  mat2.NALUM = 25;
  mat2.TIPO = 'G';

  for (int slot = 0; slot < 2; ++slot) {
    TeacherSubjectRecord& row = model.TeacherSubjects[slot];
    row.ID = slot;
    row.SubjectNameIndex = slot;
    SetField(row.ASIG, names[slot]);
    SetField(row.NIVEL, "ESO");
    row.TeacherIndexes[0] = slot;
    SetField(row.PR[0], teachers[slot][0]);
    row.NGR[0] = 2;
  }
  model.TeacherSubjectCount = 2;
  DepartmentLineRecord& department = model.DepartmentLines[0];
  department.ID = 0;
  SetField(department.DEPART, "MATES");
  department.SubjectNameIndex = 0;
  SetField(department.ASIG, "MAT");
  department.TeacherIndexes[0] = 0;
  SetField(department.GR[0], "1A");
  department.NGRUPOS = 2;
  model.DepartmentLineCount = 1;

  // Connection 5 with its two lines side by side up to column 5; connection
  // 7 a flexible one whose layout holds no line yet.
  AddLayout(5, 2);
  LayoutCell(5, 0, 0).Line = 1;
  LayoutCell(5, 1, 5).Line = 2;
  LayoutCell(5, 2, 0).Length = 1;
  model.Connections[5].ConnectionKind = 0;
  AddLayout(7, 1);
  model.Connections[7].ConnectionKind = 2;

  SetField(*reinterpret_cast<char(*)[1200]>(model.DataComment.data()), "Datos del centro");
  SetField(*reinterpret_cast<char(*)[1200]>(model.SolutionComment.data()), "Horario definitivo");

  // Sessions: a two-unit block of MAT 1A on Monday, two parallel sessions in
  // A1 (LEN 1B with the block), EF unplaced and fixed, MAT 1B marked.
  model.LastSessionIndex = -1;
  AddSession(0, 2);
  SessionRecord& second = AddSession(0, 4);
  second.BlockPosition = 1;
  LinkRing(0, 1);
  AddSession(1, 2).SessionFlags = SessionFixed | SessionMarked;
  SessionRecord& ef1 = AddSession(2, NotPlaced);
  ef1.ChosenRoom = 1;
  ef1.SessionFlags = SessionFixed;
  AddSession(3, 30).SessionFlags = SessionMarked;

  FreeTextRecord& t0 = model.FreeTexts[0];
  t0 = FreeTextRecord{};
  t0.Cell = 12;
  t0.TeacherId = 0;
  t0.GroupId = NoEntry;
  t0.RoomId = NoEntry;
  SetField(t0.TextLines[0], "Guardia");
  SetField(t0.TextLines[1], "Patio");
  FreeTextRecord& t1 = model.FreeTexts[1];
  t1 = FreeTextRecord{};
  t1.Cell = 40;
  t1.TeacherId = NoEntry;
  t1.GroupId = 1;
  t1.RoomId = 0;
  SetField(t1.TextLines[0], "Tutor\xED" "a");
  model.FreeTextCount = 2;

  model.NoteBuffer.fill(0);
  SetField(*reinterpret_cast<char(*)[300]>(model.NoteBuffer.data()), "Grupo bilingue");
  model.PutEntityNote(EntityTable::Groups, 0);
  SetField(*reinterpret_cast<char(*)[300]>(model.NoteBuffer.data()), "Solo tardes");
  model.PutEntityNote(EntityTable::Teachers, 1);
}

}  // namespace sample
