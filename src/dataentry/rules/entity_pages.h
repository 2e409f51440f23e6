// What the teachers, groups, rooms and connections pages show of the
// subject lines, and what an edit on those pages and on the teachers'
// subjects carries into the model: the filters of the line view, the order
// of the entity tables, the abbreviation of a renamed record copied into
// the records that name it, and the list of a teacher's subjects.
//
// The line view is the second cursor on asig.dbf (TablaAsigEstruct); on
// these pages it shows the lines of the entity (or connection) current in
// the page's own table. Filters are built from values, never by pasting
// the user's text into an expression.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dataentry/rules/row_positions.h"
#include "engine/model/timetable_model.h"
#include "platform/dbase_filter.h"

class MessageKey;
class TDataMod;
namespace dbase {
class Table;
}

// The data module's components of an entity: its table, its list view (in
// ABREV order) and its scratch copy; the row positions of its records; the
// word its check is called with.
dbase::Table& EntityTableOf(TDataMod& data, EntityTable kind);
dbase::Table& EntityListOf(TDataMod& data, EntityTable kind);
dbase::Table& EntityTempOf(TDataMod& data, EntityTable kind);
RowTable RowTableOf(EntityTable kind);
const char* CheckWord(EntityTable kind);

// The lines of one teacher, group or room. Teachers and groups: the lines
// that name the abbreviation (the teacher "*" too). Rooms: the lines whose
// only room is the abbreviation, in whichever of the five room fields it
// stands; for the room "*" the lines whose room is to be chosen (several
// rooms, or a pattern). With `emptyTable` (the entity table has no rows) no
// line at all.
dbase::Filter EntityLineFilter(EntityTable kind, std::string_view abbrev, bool emptyTable);

// The lines of connection `abbrev` (three digits, as conex.dbf and the
// lines hold it): by NCONFLEX for a flexible connection, by NCON for a
// normal one.
dbase::Filter ConnectionLineFilter(std::string_view abbrev, bool flexible);

// Whether connection `number` is laid out as a flexible one.
bool FlexibleConnection(int number);

// The index an "Ordenar por:" button of the entity's page orders its table
// by (Tag 1 to 4); nullptr for a Tag the page has no button of.
const char* EntitySortIndex(EntityTable kind, int tag);

// The refusal of an abbreviation emptied on a record that had one: a
// record without one is named by no line, and the lines that named it are
// stripped of it for good.
extern const MessageKey SAbrevVacia;

// A renamed record's new abbreviation (the model holds it already), its old
// one being `before`, in every field that names the record:
//   - a teacher: the teacher of the subject lines, the teacher columns of
//     the teachers' subjects and of the department lines, the tutor of the
//     groups;
//   - a group: the group of the subject lines;
//   - a room: any of the five rooms of the subject lines;
//   - a subject name: the subject and the activity of the subject lines,
//     the subject of the teachers' subjects and of the department lines.
// A field names the record when it holds `before` exactly; while another
// record in use still has `before` too (a repeated abbreviation), only
// when its key names the record. What changed.
struct AbbrevCopies {
  bool Lines = false;
  bool TeacherSubjects = false;
  bool Groups = false;
};
AbbrevCopies RenameEntity(EntityTable kind, int id, std::string_view before);
AbbrevCopies RenameSubjectName(int id, std::string_view before);

// The lines of the list of a teacher's subjects: one per teacher column of
// a teachers'-subject record that names the teacher exactly, "<groups>
// grups de <subject> niv <level> cur <course> (<hours> h)", the hours
// being those of the subject's "*" line for all the teacher's groups.
// Windows-1252.
std::vector<std::string> TeacherSubjectList(std::string_view teacher);
