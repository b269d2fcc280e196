#pragma once
// The certificate picker: the user's store and the certificates of any token
// present, one row each, with an action that imports a PFX file into the store.
#include <QDialog>
#include <functional>
#include <string>

#include "security/DadosCertificado.h"

class QTreeWidget;

namespace quarvo {

class IDialogService;

// What the picker asks of the certificate store.
struct TAcoesRepositorio {
  std::function<zelt::TListaCertificados()> Listar;
  // Puts a PFX (its bytes and password) into the store; returns its serial.
  std::function<std::string(const std::string& dadosPfx, const std::string& senha)> ImportarPFX;
};

class TfrmSelecionarCertificado : public QDialog {
  Q_OBJECT
 public:
  TfrmSelecionarCertificado(zelt::TListaCertificados lista, TAcoesRepositorio repositorio,
                            IDialogService& dialogos, QWidget* parent = nullptr);

  // The file to import; the default asks with a file dialog. Empty: cancelled.
  std::function<QString()> EscolherArquivo;

  // The serial of the chosen row; empty when none.
  QString NumeroSerie() const;
  QTreeWidget* Lista() const { return FLista; }
  // Selects the row of a serial; false when it is not listed.
  bool SelecionarSerie(const QString& serie);

  // "Importar PFX...": file, password, store; the imported one is selected.
  void btImportarClick();

 private:
  void Preencher(const zelt::TListaCertificados& lista);

  zelt::TListaCertificados FCertificados;
  TAcoesRepositorio FRepositorio;
  IDialogService& FDialogos;
  QTreeWidget* FLista;
};

}  // namespace quarvo
