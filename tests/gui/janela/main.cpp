#include <QApplication>
#include <QByteArray>
#include <vector>

#include "config/SaudeCertificado.h"

int ExecutarLayoutJanelasTest(int argc, char** argv);
int ExecutarAcoesJanelaTest(int argc, char** argv);

// "--layout" runs only the layout checks (the run at another scale factor).
int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  bool soLayout = false;
  for (auto it = args.begin(); it != args.end();)
    if (QByteArray(*it) == "--layout") {
      soLayout = true;
      it = args.erase(it);
    } else {
      ++it;
    }
  int n = int(args.size());
  QApplication app(n, args.data());
  quarvo::ProcurarTokensDoSistema(false);  // the machine's tokens stay out of these tests
  int falhas = ExecutarLayoutJanelasTest(n, args.data());
  if (!soLayout) falhas += ExecutarAcoesJanelaTest(n, args.data());
  return falhas == 0 ? 0 : 1;
}
