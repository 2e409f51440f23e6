/*
 * Defines the texts shared by the search and filter dialogs, each a message key with its default
 * text.
 */
#include "widgets/search_texts.h"

const MessageKey SwwBuscarCar("SwwBuscarCar", "&Buscar caracteres");
const MessageKey SwwValorCampo("SwwValorCampo", "&Valor del campo");
const MessageKey SwwAceptar("SwwAceptar", "&Aceptar");
const MessageKey SwwCancelar("SwwCancelar", "&Cancelar");
