// What the solution windows say about the session or free text the user
// holds or looks for, and the small look-ups the editing commands share:
// the texts of the held session (subject, teacher, group, room, length,
// type and position) for the status bar and the session panel, the
// free-text records (a free one, an emptied one), the search of a session
// by its description, the next block of a subject, the downward walk over
// connected sessions and the effective teacher, group and room of a
// session. Texts are Windows-1252.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/model_records.h"

// The held or sought session, described: abbreviations of its subject,
// teacher, group and room (10 characters each), its length in hours ("2",
// "1½", "½"), its type character, its position ("Día: 1, Hora: 1.5" or
// "Sin colocar", at most 39 characters), and the hints of a teacher ("*")
// or room (the line's first room pattern) still to be chosen. The session
// editor, the session panel and the search fill it; BuscarSesion reads it.
struct SessionTextSet {
  std::string Subject;
  std::string Teacher;
  std::string Group;
  std::string Room;
  std::string Length;
  std::string Type;
  std::string Position;
  std::string TeacherHint;
  std::string RoomHint;
};
extern SessionTextSet SessionTexts;
// "Limpiar" of the session panel and editor: the subject, teacher, group,
// room and both hints of SessionTexts emptied.
void ClearSessionNames();
// The CellIndex last described; -1 none.
extern int32_t ShownPosition;

// The two descriptions of the held session or free text: one line for the
// third panel of the main window's status bar, and the two lines of the
// session panel's "Sesión almacenada" label. Both empty for nothing.
struct SessionStatusTexts {
  std::string StatusLine;
  std::string PanelLine;
};

// "Día: 1, Hora: 1.5" for a cell (the second half of the first hour of the
// first day is hour 1.5); "Sin colocar" for an unplaced one.
std::string PositionText(int cell);
// A length of n half-hour cells in hours: "2", "1½", "½".
std::string LengthText(int cells);

// Describes the session into SessionTexts and ShownPosition, makes it
// PlacingSession and empties PlacingFreeText. A session index outside the
// table, or a session without a subject line, empties the texts.
SessionStatusTexts TextosSesionActual(int32_t session);
// Describes the free text (its position into SessionTexts.Position and
// ShownPosition), makes a copy of it PlacingFreeText and PlacingSession -1;
// an index outside the table empties the position.
SessionStatusTexts TextosTextoLibre(int32_t freeText);
// The descriptions of a free text record, wherever it stands (its position
// "Sin colocar" when its cell is free). Changes nothing.
SessionStatusTexts FreeTextStatus(const FreeTextRecord& text);

// Whether the five lines of a free text are empty.
bool FreeTextLinesEmpty(const FreeTextRecord& text);
// A free-text record to fill, emptied: the first one whose cell is free or
// whose five lines are empty; -1 when all are in use.
int NuevoTextoLibre();

// The subject, group, teacher and room that SessionTexts names: 0 with
// their indices (NoEntry for an empty group, teacher or room, ToBeChosen
// for a text that matches as a pattern only), 1 after the message that
// refuses an empty or unknown subject or an unknown group, teacher or room.
[[nodiscard]] int ValidarNombres(int32_t& subject, int32_t& group, int32_t& teacher, int32_t& room);

// The first session from `start` on (wrapping round once) that SessionTexts
// describes; from 0 an unplaced one is preferred to a placed one. It also
// becomes PlacingSession; an unplaced session whose room is to be chosen
// takes the room sought as its chosen room. -1, with PlacingSession -1,
// after the message that refuses the names or says there is no such
// session.
int BuscarSesion(int start);

// What a search from the session panel or the session editor shows: from
// the session shown (the first when none) the session BuscarSesion finds,
// or the one shown when it finds none, then the next member of its ring;
// -1 with nothing shown and nothing found.
int SearchedSession(int shown);

// The next block head after the session (wrapping round once) with its
// subject, group and teacher; it becomes PlacingSession and its position
// SessionTexts.Position. -1 when none ("Sesión desconocida"); a negative
// index is given back as it is.
int TextoPosicion(int session);

// One step of a downward walk over the sessions that moves connected
// sessions together: n - 1, or for a session of a connection the first
// index below n that is not of its connection at its placed cell (-1 below
// index 0). A negative n is given back.
int SaltarConexion(int n);

// The teacher, group and room a session is taught by and in: a hand-made
// reassignment first, then its own, then (teacher and room) the one chosen;
// -1 when none.
int32_t ProfEfectivo(const SessionRecord& session);
int32_t GrupEfectivo(const SessionRecord& session);
int32_t AulaEfectiva(const SessionRecord& session);
