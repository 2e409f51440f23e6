// The words the list reports title their columns with, each through its
// key of the language file. Words whose key other windows show with
// another Spanish text are looked up with the reports' own where they are
// used (ReportWord), so that each key has one text in the file.
#pragma once

#include "engine/model/message_lookup.h"

namespace report::words {

extern const MessageKey SNum;        // "Nº"
extern const MessageKey SAbrev;      // "Abrev"
extern const MessageKey SNombre;     // "Nombre"
extern const MessageKey SPond;       // "Pond."
extern const MessageKey SGrupo;      // "Grupo"
extern const MessageKey SAula;       // "Aula"
extern const MessageKey SActiv;      // "Activ"
extern const MessageKey SAlum;       // "Alum"
extern const MessageKey SHoras;      // "Horas"
extern const MessageKey SSesiones;   // "Sesiones"
extern const MessageKey STipo;       // "Tipo"
extern const MessageKey SConex;      // "Conex"
extern const MessageKey SCon;        // "Con"
extern const MessageKey SFlex;       // "Flex"
extern const MessageKey SNiv;        // "Niv"
extern const MessageKey SNivel;      // "Nivel"
extern const MessageKey SEdif;       // "Edif"
extern const MessageKey SCurso;      // "Curso"
extern const MessageKey SReasig;     // "Reasig"
extern const MessageKey SHora;       // "Hora"
extern const MessageKey SConexion;   // "Conexión"
extern const MessageKey SListaProf;  // "Lista de profesores"
extern const MessageKey SListaGrup;  // "Lista de grupos"
extern const MessageKey SListaAulas; // "Lista de aulas"

}  // namespace report::words
