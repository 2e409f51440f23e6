/*
 * Defines each message key the planning windows look up, with its Spanish text. TitleText serves
 * keys whose Spanish text differs between windows: it passes the planning windows' own wording to
 * LookupMessage with the shared MessageBuffer.
 */
#include "planning/rules/planning_texts.h"

#include "engine/model/engine_state.h"

namespace planning {

const MessageKey SProfe("SProfe", "Profesor");
const MessageKey SAula("SAula", "Aula");
const MessageKey SAbrev("SAbrev", "Abrev");
const MessageKey SNombre("SNombre", "Nombre");
const MessageKey SNalum("SNalum", "N\xBA~Alum");
const MessageKey SEdif("SEdif", "Edif");
const MessageKey SNum("SNum", "N\xBA");
const MessageKey SAbrevLarga("SAbrevLarga", "Abrev.larga");
const MessageKey SPond("SPond", "Pond.");
const MessageKey SNHor("SNHor", "N\xBA~Hor");
const MessageKey SSesiones("SSesiones", "Sesiones");
const MessageKey SNivel("SNivel", "Nivel");
const MessageKey SGrupo("SGrupo", "Grupo");
const MessageKey SListaNomAsig("SListaNomAsig", "Lista de nombres de asignaturas");
const MessageKey SColorAsigHor("SColorAsigHor", "Color de la asignatura en el horario");

// Only the wording is fixed here, so each caller names the Spanish text it wants for a key that
// other windows word differently.
std::string TitleText(std::string_view key, std::string_view spanish) {
  return LookupMessage(key, spanish, MessageBuffer);
}

}  // namespace planning
