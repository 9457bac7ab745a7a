#pragma once

// The measurement modes as the operator sees them written: 1Hz ... 100kHz, 1.2V ... 12V,
// 250uA ... 25mA. Read as quantities (quantity.h): "12", "12 V" and "12v" are 12V, "250µA" and
// "0.00025" are 250uA.

#include <QString>
#include <QStringList>
#include <optional>

#include "appcore/modes.h"

namespace tarvel::appcore {

// In the order of the quantity, lowest first.
QStringList frequency_names();
QStringList voltage_names();
QStringList current_names();

std::optional<Frequency> frequency_from_name(const QString& name);
std::optional<Voltage> voltage_from_name(const QString& name);
std::optional<Current> current_from_name(const QString& name);

QString frequency_name(Frequency frequency);
QString voltage_name(Voltage voltage);
QString current_name(Current current);

}  // namespace tarvel::appcore
