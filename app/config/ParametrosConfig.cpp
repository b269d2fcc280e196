/*
 * Maps every configuration setting to a group and key in the parameter store. Carregar reads each
 * key through the data module with a per-key default, and turns the certificate password, proxy
 * password and DARE keys back into values with ResolverSegredo. Gravar writes every value in a
 * fixed order and passes those same secrets through GuardarSegredo, so the store holds whatever
 * GuardarSegredo returns. The file also provides the enumeration name lists, where a list position
 * is the stored number, and the UF list taken from the library.
 */
#include "ParametrosConfig.h"

#include "common/UFs.h"
#include "data/Parametros.h"
#include "data/TdmPrinc.h"
#include "segredos/Segredos.h"
#include "services/GeralConf.h"

namespace quarvo {
namespace {

// Group names of the parameter store. Carregar and Gravar use the same constants, so a value
// written under one group is read back from that group.
const QString kCertificado = QStringLiteral("Certificado");
const QString kGeral = QStringLiteral("Geral");
const QString kWebService = QStringLiteral("WebService");
const QString kProxy = QStringLiteral("Proxy");
const QString kArquivos = QStringLiteral("Arquivos");
const QString kServicos = QStringLiteral("Servicos");

// The column holds no nulls: a box without text stores the empty text.
QString NaoNulo(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }
// The int and bool overloads return their value unchanged, so the generic writer lambda can call
// NaoNulo on any value type.
int NaoNulo(int n) { return n; }
bool NaoNulo(bool b) { return b; }

}  // namespace

TParametrosConfig TParametrosConfig::Carregar(const TdmPrinc& dm) {
  TParametrosConfig p;
  // Small readers bound to the data module's store, so each line below names only the group, the
  // key and the default.
  auto texto = [&](const QString& g, const char* k, const QString& def = {}) {
    return dm.Parametros().Ler(g, QString::fromLatin1(k), def);
  };
  auto inteiro = [&](const QString& g, const char* k, int def) {
    return dm.Parametros().LerInt(g, QString::fromLatin1(k), def);
  };
  auto booleano = [&](const QString& g, const char* k, bool def) {
    return dm.Parametros().LerBool(g, QString::fromLatin1(k), def);
  };

  const TParametros& parametros = dm.Parametros();
  p.ValidarLote = parametros.LerBool(kGeral, QStringLiteral("ValidarLote"), true);
  // Each service entry is optional: a missing URL or key becomes the empty text, which means the
  // program's built-in value.
  const TConfigServicos servicos = parametros.Servicos();
  p.UrlDareProducao = servicos.UrlDareProducao.value_or(QString());
  p.UrlDareHomologacao = servicos.UrlDareHomologacao.value_or(QString());
  p.ChaveDareProducao = ResolverSegredo(servicos.ApiKeyDareProducao.value_or(QString()));
  p.ChaveDareHomologacao = ResolverSegredo(servicos.ApiKeyDareHomologacao.value_or(QString()));

  p.Caminho = texto(kCertificado, "Caminho");
  p.Senha = ResolverSegredo(texto(kCertificado, "Senha"));
  p.NumSerie = texto(kCertificado, "NumSerie");
  p.SSLLib = inteiro(kCertificado, "SSLLib", 0);
  p.CryptLib = inteiro(kCertificado, "CryptLib", 0);
  p.HttpLib = inteiro(kCertificado, "HttpLib", 0);
  p.XmlSignLib = inteiro(kCertificado, "XmlSignLib", 0);

  p.AtualizarXML = booleano(kGeral, "AtualizarXML", true);
  p.ExibirErroSchema = booleano(kGeral, "ExibirErroSchema", true);
  // A missing alert format falls back to the library's default format.
  p.FormatoAlerta = texto(kGeral, "FormatoAlerta", QString::fromUtf8(zelt::TGeralConf::kFormatoAlertaPadrao));
  p.FormaEmissao = inteiro(kGeral, "FormaEmissao", 0);
  p.VersaoDF = inteiro(kGeral, "VersaoDF", 0);
  p.RetirarAcentos = booleano(kGeral, "RetirarAcentos", true);
  p.Salvar = booleano(kGeral, "Salvar", true);
  p.CodReceitaEnvLote = texto(kGeral, "CodReceitaEnvLote", QStringLiteral("100102"));

  p.UF = texto(kWebService, "UF", QStringLiteral("MG"));
  p.Ambiente = inteiro(kWebService, "Ambiente", 0);
  p.Visualizar = booleano(kWebService, "Visualizar", false);
  p.SalvarSOAP = booleano(kWebService, "SalvarSOAP", false);
  p.AjustarAut = booleano(kWebService, "AjustarAut", false);
  // Aguardar, Tentativas and Intervalo are kept as text and read with text defaults of "0", "5"
  // and "0".
  p.Aguardar = texto(kWebService, "Aguardar", QStringLiteral("0"));
  p.Tentativas = texto(kWebService, "Tentativas", QStringLiteral("5"));
  p.Intervalo = texto(kWebService, "Intervalo", QStringLiteral("0"));
  p.TimeOut = inteiro(kWebService, "TimeOut", 5000);
  p.SSLType = inteiro(kWebService, "SSLType", 0);

  p.ProxyHost = texto(kProxy, "Host");
  p.ProxyPorta = texto(kProxy, "Porta");
  p.ProxyUser = texto(kProxy, "User");
  p.ProxyPass = ResolverSegredo(texto(kProxy, "Pass"));

  // ArqSalvar is "Arquivos"/"Salvar", separate from Salvar, which is "Geral"/"Salvar": the key is
  // the same but the groups differ.
  p.ArqSalvar = booleano(kArquivos, "Salvar", false);
  p.PastaMensal = booleano(kArquivos, "PastaMensal", false);
  p.AddLiteral = booleano(kArquivos, "AddLiteral", false);
  p.EmissaoPathGNRE = booleano(kArquivos, "EmissaoPathGNRE", false);
  p.SalvarPathEvento = booleano(kArquivos, "SalvarPathEvento", false);
  p.SepararPorCNPJ = booleano(kArquivos, "SepararPorCNPJ", false);
  p.SepararPorModelo = booleano(kArquivos, "SepararPorModelo", false);
  return p;
}

void TParametrosConfig::Gravar(TdmPrinc& dm) const {
  // Generic over the value type. NaoNulo turns a null string into the empty string so the column
  // never receives a null, and leaves numbers and booleans unchanged.
  auto g = [&](const QString& grupo, const char* k, const auto& v) {
    dm.Parametros().Gravar(grupo, QString::fromLatin1(k), NaoNulo(v));
  };

  g(kCertificado, "SSLLib", SSLLib);
  g(kCertificado, "CryptLib", CryptLib);
  g(kCertificado, "HttpLib", HttpLib);
  g(kCertificado, "XmlSignLib", XmlSignLib);
  g(kCertificado, "Caminho", Caminho);
  // GuardarSegredo runs at write time with a fixed reference, and what it returns is stored in
  // place of the typed password.
  g(kCertificado, "Senha", GuardarSegredo(kRefSenhaCertificado, Senha));
  g(kCertificado, "NumSerie", NumSerie);

  g(kGeral, "AtualizarXML", AtualizarXML);
  g(kGeral, "ExibirErroSchema", ExibirErroSchema);
  g(kGeral, "FormatoAlerta", FormatoAlerta);
  g(kGeral, "FormaEmissao", FormaEmissao);
  g(kGeral, "VersaoDF", VersaoDF);
  g(kGeral, "RetirarAcentos", RetirarAcentos);
  g(kGeral, "Salvar", Salvar);
  g(kGeral, "CodReceitaEnvLote", CodReceitaEnvLote);

  g(kWebService, "UF", UF);
  g(kWebService, "Ambiente", Ambiente);
  g(kWebService, "Visualizar", Visualizar);
  g(kWebService, "SalvarSOAP", SalvarSOAP);
  g(kWebService, "AjustarAut", AjustarAut);
  g(kWebService, "Aguardar", Aguardar);
  g(kWebService, "Tentativas", Tentativas);
  g(kWebService, "Intervalo", Intervalo);
  g(kWebService, "TimeOut", TimeOut);
  g(kWebService, "SSLType", SSLType);

  g(kProxy, "Host", ProxyHost);
  g(kProxy, "Porta", ProxyPorta);
  g(kProxy, "User", ProxyUser);
  g(kProxy, "Pass", GuardarSegredo(kRefSenhaProxy, ProxyPass));

  g(kArquivos, "Salvar", ArqSalvar);
  g(kArquivos, "PastaMensal", PastaMensal);
  g(kArquivos, "AddLiteral", AddLiteral);
  g(kArquivos, "EmissaoPathGNRE", EmissaoPathGNRE);
  g(kArquivos, "SalvarPathEvento", SalvarPathEvento);
  g(kArquivos, "SepararPorCNPJ", SepararPorCNPJ);
  g(kArquivos, "SepararPorModelo", SepararPorModelo);

  // ValidarLote and the service entries are written last, so when an earlier write throws, they
  // keep their previously stored values.
  g(kGeral, "ValidarLote", ValidarLote);
  // Addresses and keys are trimmed before writing, so surrounding spaces are not stored, and text
  // of spaces alone becomes empty, which means the built-in value.
  g(kServicos, "UrlDareProducao", UrlDareProducao.trimmed());
  g(kServicos, "UrlDareHomologacao", UrlDareHomologacao.trimmed());
  g(kServicos, "ApiKeyDareProducao", GuardarSegredo(kRefChaveDareProducao, ChaveDareProducao.trimmed()));
  g(kServicos, "ApiKeyDareHomologacao",
    GuardarSegredo(kRefChaveDareHomologacao, ChaveDareHomologacao.trimmed()));
}

namespace NomesEnum {
// Positions are the stored numbers, so entries must not be reordered or removed. A stored SSLLib
// of 1, for example, reads back as the second name.
QStringList SSLLib() {
  return {"libNone", "libOpenSSL", "libCapicom", "libCapicomSoap", "libWinCrypt", "libCustom"};
}
QStringList CryptLib() { return {"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"}; }
QStringList HttpLib() { return {"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"}; }
QStringList XmlSignLib() { return {"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"}; }
QStringList SSLType() {
  return {"LT_all", "LT_SSLv2", "LT_SSLv3", "LT_TLSv1", "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
}
QStringList TipoEmissao() {
  return {"teNormal", "teContingencia", "teSCAN",  "teDPEC",   "teFSDA",
          "teSVCAN",  "teSVCRS",        "teSVCSP", "teOffLine"};
}
QStringList VersaoGNRE() { return {"ve100", "ve200"}; }
}  // namespace NomesEnum

// Converts the library's UF abbreviations to QString and keeps the library's order.
QStringList ListaUFs() {
  QStringList ufs;
  for (const std::string& uf : zelt::SiglasUF()) ufs << QString::fromStdString(uf);
  return ufs;
}

}  // namespace quarvo
