#include "TabGeracaoGuia.h"

namespace quarvo {

TabGeracaoGuia::TabGeracaoGuia(QWidget* parent) : QWidget(parent) {}

}  // namespace quarvo
