#pragma once

// What a product offers its operator for each measurement parameter: the options with their
// values and labels, and the options tree saying which options go together.

#include <map>
#include <string>
#include <vector>

namespace tarvel::core {

enum class Parameter { frequency = 1, voltage = 2, sensitive = 3 };

// Every parameter in order.
inline constexpr Parameter ALL_PARAMETERS[] = {Parameter::frequency, Parameter::voltage,
                                               Parameter::sensitive};

// "frequency", "voltage", "sensitive": the parameter's key in an options document.
const char* parameter_key(Parameter parameter);

// An option's value: for frequency [probe signal frequency, sampling rate] in hertz, for
// voltage [maximal voltage] in volts, for sensitive [internal resistance] in ohms.
using OptionValue = std::vector<double>;

struct MeasurementParameterOption {
    std::string name;
    OptionValue value;
    std::string label_ru;
    std::string label_en;

    bool operator==(const MeasurementParameterOption& other) const {
        return name == other.name && value == other.value && label_ru == other.label_ru &&
               label_en == other.label_en;
    }
};

struct MeasurementParameter {
    Parameter name;
    std::vector<MeasurementParameterOption> options;
};

struct PlotParameters {
    std::string ref_color;
    std::string test_color;
};

// An option node of the options tree: for each parameter it restricts, the nodes of that
// parameter allowed with it, which may restrict further parameters in turn.
struct MeasurementParameterOptionQuintor {
    std::string name;
    OptionValue value;
    std::string label_ru;
    std::string label_en;
    std::map<Parameter, std::vector<MeasurementParameterOptionQuintor>> dependent_params;

    MeasurementParameterOption option() const { return {name, value, label_ru, label_en}; }
};

using OptionNodes = std::vector<MeasurementParameterOptionQuintor>;

// The whole tree: the top-level nodes of each parameter.
struct Parameters {
    OptionNodes frequency;
    OptionNodes voltage;
    OptionNodes sensitive;
    double precision = 0.01;

    const OptionNodes& nodes(Parameter parameter) const;
};

}  // namespace tarvel::core
