/*
 * Constructs the lots tab as an empty widget under the given parent.
 */
#include "TabLotesEnvio.h"

namespace quarvo {

TabLotesEnvio::TabLotesEnvio(QWidget* parent) : QWidget(parent) {}

}  // namespace quarvo
