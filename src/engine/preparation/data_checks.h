// The checks that decide whether a data set may be turned into sessions.
//
// They fill the error list in two sections: "ERRORES:", the data window's
// table checks, which must pass, and, when WarningChecksWanted is set and
// the user agrees, "ADVERTENCIAS": capacity and availability of every group,
// teacher, room and line. A warning that names a line or record stops the
// preparation too; declining the question lets a data set without errors
// pass. On the way the lines get the row numbers the user sees (DisplayRow),
// and the class hours, usable cells and difficulty terms the difficulty
// order and the generator read are computed.
#pragma once

#include "engine/model/message_lookup.h"
#include "engine/preparation/session_building.h"

// "No hay asignaturas para colocar.": also why a run does not start.
extern const MessageKey SNoHayAsig;
// "ADVERTENCIAS": the header of the warnings' section of the error list.
extern const MessageKey SADVERTENCIAS;

// Called by OrderLinesByDifficulty once it has allocated and zeroed LineOrder,
// the run arrays and `difficulty`. 1 when generation may proceed; 0 with no
// subject names or no lines, after errors, after warnings that name a line
// or record, after a failed ResolveKeys or an allocation failure. Errors
// leave DataErrorFlag set. KeysPending is set on return once the keys have
// been resolved afresh.
[[nodiscard]] int CheckDataBeforeGeneration(DifficultyArrays& difficulty);

// What stopped the last CheckDataBeforeGeneration: nothing, errors (with or
// without warnings), or warnings alone, which the user asked for.
enum class DataCheckStop { None, Errors, Warnings };
extern DataCheckStop LastDataCheckStop;
