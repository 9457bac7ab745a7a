/*
 * Turns a loosely typed drawing parameter into a pen or a colour by switching on the exact type
 * held in the QVariant. Both functions end in the same TypeError for other types, including an
 * invalid QVariant, so callers must supply their own default beforehand.
 */
#include "viewer/pen_param.h"

#include <QBrush>

#include "core/errors.h"

namespace tarvel::viewer {

namespace {

// Being noreturn, it can end a switch in functions that must return a value.
[[noreturn]] void raise_invalid_param() {
    throw TypeError("Invalid type of argument passed. Allowed types: QBrush, QColor and QPen");
}

}  // namespace

QPen pen_from_param(const QVariant& param, qreal width, Qt::PenStyle style) {
    // Exact types only: QVariant would happily convert a colour name string to a QColor.
    switch (param.userType()) {
        case QMetaType::QColor:
            return QPen(QBrush(param.value<QColor>()), width, style);
        case QMetaType::QBrush:
            return QPen(param.value<QBrush>(), width, style);
        case QMetaType::QPen:
            return param.value<QPen>();
        default:
            raise_invalid_param();
    }
}

QColor color_from_param(const QVariant& param) {
    switch (param.userType()) {
        case QMetaType::QColor:
            return param.value<QColor>();
        case QMetaType::QBrush:
            return param.value<QBrush>().color();
        case QMetaType::QPen:
            return param.value<QPen>().color();
        default:
            raise_invalid_param();
    }
}

}  // namespace tarvel::viewer
