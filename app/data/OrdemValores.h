#pragma once
// The order of the grids' values: by value, not by the text shown. Amounts,
// numbers and number-only texts (note numbers, keys) by magnitude, dates in
// time order, marks unmarked first, other texts alphabetically; an empty value
// comes before every other.
#include <QVariant>

namespace quarvo {

// Data role a model answers with the value its column sorts by, when that is
// not its EditRole value (an amount kept as text, a mark kept beside the row).
inline constexpr int RoleOrdem = Qt::UserRole + 50;

// Negative when `a` comes before `b`, zero when they sort together, positive after.
int CompararValores(const QVariant& a, const QVariant& b);

}  // namespace quarvo
