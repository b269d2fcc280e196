#pragma once
// What start-up found wrong with the data, for the caller to show: the data
// layer itself shows nothing.
#include <QString>
#include <vector>

namespace quarvo {

class IDialogService;

struct TFalhaInicio {
  bool Aviso = false;  // a warning; otherwise an error
  QString Texto;
};

// Shows each one, in order, as a warning or an error.
void MostrarFalhasInicio(const std::vector<TFalhaInicio>& falhas, IDialogService& dialogos);

}  // namespace quarvo
