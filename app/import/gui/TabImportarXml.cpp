/*
 * The constructor only hands the parent to QWidget and builds no children.
 */
#include "TabImportarXml.h"

namespace quarvo {

TabImportarXml::TabImportarXml(QWidget* parent) : QWidget(parent) {}

}  // namespace quarvo
