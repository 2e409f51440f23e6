// The column titles and words the planning windows look up, each key with
// its Spanish text once. Keys that other windows give another Spanish text
// ("SAsig", "SProf", "SCurso") are looked up with the text of the planning
// windows instead (TitleText), and not listed here.
#pragma once

#include <string>
#include <string_view>

#include "engine/model/message_lookup.h"

namespace planning {

extern const MessageKey SProfe;   // "Profesor"
extern const MessageKey SAula;    // "Aula"
extern const MessageKey SAbrev;   // "Abrev"
extern const MessageKey SNombre;  // "Nombre"
extern const MessageKey SNalum;   // "Nº~Alum"
extern const MessageKey SEdif;    // "Edif"
extern const MessageKey SNum;     // "Nº"
extern const MessageKey SAbrevLarga;
extern const MessageKey SPond;
extern const MessageKey SNHor;
extern const MessageKey SSesiones;
extern const MessageKey SNivel;
extern const MessageKey SGrupo;
extern const MessageKey SListaNomAsig;
extern const MessageKey SColorAsigHor;

// A title whose key other windows give another Spanish text.
std::string TitleText(std::string_view key, std::string_view spanish);

}  // namespace planning
