/*
 * Lets the user edit two program settings, the minutes between automatic copies and the copy's
 * file name. Run builds the dialog, Preset fills both boxes from Settings(), and BOKClick checks
 * the typed name with UsableName before it writes both values back into that same settings object
 * and accepts. Cancel goes straight to reject, so it stores nothing.
 */
#include "shell/backup_settings_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/model/engine_state.h"
#include "engine/model/message_lookup.h"
#include "engine/model/text_utilities.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "storage/settings_file.h"
#include "widgets/typed_text.h"

namespace {

const MessageKey SNombreRespaldo("SNombreRespaldo",
                                 "\"%s\" no sirve como nombre de la copia de seguridad: escriba solo un nombre de "
                                 "archivo, sin carpetas.");

// The longest name a file of the copy can have, its ".DAT" included.
constexpr std::size_t kLongestFileName = 255;

// A name that names a file of its own in StartFolder, and no other place.
bool UsableName(const std::string& name) {
  // The name must also fit BackupFileName with one byte to spare, counted in its code-page bytes.
  if (!platform::IsPlainFileName(name) || name.size() > sizeof(ProgramSettings::BackupFileName) - 1) return false;
  // all_of is true for an empty range, so an empty name is refused here as well as a name made
  // only of spaces.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' '; })) return false;
  // Control characters (codes below 0x20, such as a tab) are refused too.
  if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return false;
  }
  // The limit counts UTF-8 bytes plus four for ".DAT". A 251-byte name gives 255 and passes, and a
  // 252-byte name fails. Each code-page character above 0x7F takes two or three UTF-8 bytes.
  return platform::Cp1252ToUtf8(name).size() + 4 <= kLongestFileName;
}

}  // namespace

TFormRespaldo::TFormRespaldo(QWidget* owner) : Form(owner, "FormRespaldo", "Copia de seguridad") {
  name_ = Named<QLineEdit>(this, "EdArchivo");
  name_->setMaxLength(255);
  minutes_ = Named<QSpinBox>(this, "SpinIntervalo");
  minutes_->setRange(1, 100);
  minutes_->setSingleStep(1);
  minutes_->setValue(10);
  // Wide enough for five digits plus 40 pixels, so an interval kept above 100 still shows whole.
  minutes_->setFixedWidth(minutes_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
  ok_ = Named<QPushButton>(this, "BOK", "&Aceptar");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &TFormRespaldo::BOKClick);
  cancel_ = Named<QPushButton>(this, "BCancelar", "Cancelar");
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QFormLayout;
  fields->addRow(Named<QLabel>(this, "LabelArchivo", "Nombre del archivo:"), name_);
  fields->addRow(Named<QLabel>(this, "LabelIntervalo", "Intervalo (minutos):"), minutes_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

bool TFormRespaldo::Run(QWidget* owner) {
  const std::unique_ptr<TFormRespaldo> dialog = CreateForm<TFormRespaldo>(owner);
  dialog->Preset();
  return ShowModal(*dialog) == QDialog::Accepted;
}

void TFormRespaldo::Preset() {
  const ProgramSettings& settings = Settings();
  // An interval above the box's range, kept by the settings file, is shown
  // as it is, so that OK does not change it unasked.
  const int minutes = static_cast<int>(std::lround(settings.AutosaveMinutes));
  // The maximum is raised before setValue, which would otherwise clamp 150 down to 100. lround
  // turns 12.5 into 13.
  minutes_->setMaximum(std::max(100, minutes));
  minutes_->setValue(minutes);
  name_->setText(platform::ToQString(FieldText(settings.BackupFileName)));
}

void TFormRespaldo::BOKClick() {
  std::string name;
  // When the typed text cannot be taken, the focus goes back to the name box and nothing is
  // stored.
  if (!TakeTypedText(name_->text(), name)) {
    name_->setFocus();
    return;
  }
  if (!UsableName(name)) {
    platform::UI().ShowMessage(AttentionTitle, FormatMessage(SNombreRespaldo, name), platform::MessageIcon::Stop,
                               platform::MessageButtons::Ok);
    name_->setFocus();
    return;
  }
  ProgramSettings& settings = Settings();
  // Both values are written only after the name has passed, so a refused name leaves the interval
  // as it was too.
  settings.AutosaveMinutes = minutes_->value();
  SetField(settings.BackupFileName, name);
  accept();
}
