// The texts the search and filter dialogs share, looked up as messages so
// that a language file gives them once for every such dialog: the label of
// a look-up list's search box, which is also the label of the filter
// dialog's list of fields, the filter dialog's value label and the two
// buttons that close them.
#pragma once

#include "engine/model/message_lookup.h"

extern const MessageKey SwwBuscarCar;
extern const MessageKey SwwValorCampo;
extern const MessageKey SwwAceptar;
extern const MessageKey SwwCancelar;
