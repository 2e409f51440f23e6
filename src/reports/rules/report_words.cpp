/*
 * Defines the column words declared in report_words.h. Each is a MessageKey built from its
 * language-file key and the reports' own Spanish text, with escaped bytes in Windows-1252 as the
 * model's texts are.
 */
#include "reports/rules/report_words.h"

namespace report::words {

const MessageKey SNum("SNum", "N\xBA");
const MessageKey SAbrev("SAbrev", "Abrev");
const MessageKey SNombre("SNombre", "Nombre");
const MessageKey SPond("SPond", "Pond.");
const MessageKey SGrupo("SGrupo", "Grupo");
const MessageKey SAula("SAula", "Aula");
const MessageKey SActiv("SActiv", "Activ");
const MessageKey SAlum("SAlum", "Alum");
const MessageKey SHoras("SHoras", "Horas");
const MessageKey SSesiones("SSesiones", "Sesiones");
const MessageKey STipo("STipo", "Tipo");
const MessageKey SConex("SConex", "Conex");
const MessageKey SCon("SCon", "Con");
const MessageKey SFlex("SFlex", "Flex");
const MessageKey SNiv("SNiv", "Niv");
const MessageKey SNivel("SNivel", "Nivel");
const MessageKey SEdif("SEdif", "Edif");
const MessageKey SCurso("SCurso", "Curso");
const MessageKey SReasig("SReasig", "Reasig");
const MessageKey SHora("SHora", "Hora");
const MessageKey SConexion("SConexion", "Conexi\xF3n");
// These three are whole list titles rather than column heads.
const MessageKey SListaProf("SListaProf", "Lista de profesores");
const MessageKey SListaGrup("SListaGrup", "Lista de grupos");
const MessageKey SListaAulas("SListaAulas", "Lista de aulas");

}  // namespace report::words
