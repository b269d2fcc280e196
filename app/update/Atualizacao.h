#pragma once
// The update check of the start-up: asks the update host for the current
// version and, when it is newer than the running one, composes the command
// list that the launcher carries out (download, close, replace, restart).
#include <QString>

namespace quarvo {

class TdmPrinc;

// `base` with the platform's executable suffix: ".exe" on Windows, none elsewhere.
QString NomeExecutavel(const QString& base);

// The update host: the "Servicos"/"UrlAtualizacao" parameter, or the built-in
// one; without a final "/".
QString UrlServidorAtualizacao(const TdmPrinc& dm);
// The current version of the program at the update host; empty when it
// answers 404. Any other failure throws.
QString VerificarVersao(const TdmPrinc& dm);

// Where the new program is downloaded from.
QString UrlDownloadAtualizacao(const TdmPrinc& dm);

// Empty when `url` may be used for updates; otherwise why not. Only HTTPS is
// accepted, plain HTTP just to a loopback address (tests).
QString MotivoEnderecoRecusado(const QString& url);

// The launcher's command line: seven commands with P (the program folder,
// ending in a separator) as given, every "\" turned into "/" and every double
// quote into a single one, trimmed.
QString ListaComandosAtualizacao(const QString& P, const QString& urlDownload);

// The start-up step: the launcher's command line when a newer version must be
// installed, empty otherwise. A failed request or a reply that is not a
// version is logged in one line and never stops the start-up. A version the
// launcher refused before is not offered again; a newer one is. The version
// offered is recorded, so that a refusal can be pinned to it.
QString VerificarAtualizacao(TdmPrinc& dm);

// The start-up step of an installed package, which never replaces itself:
// when the update host has a newer version, returns the line that tells the
// user to update the package (the window shows and logs it); empty
// otherwise. Failures are logged as in VerificarAtualizacao.
QString VerificarAtualizacaoPacote(TdmPrinc& dm);

// The file in which the launcher, after refusing an update, leaves one line
// that says why before it starts this program again.
QString ArquivoRecusaAtualizacao(const QString& dirApp);

// Reads and removes that file and records the version offered last as
// refused. Returns its line, empty when there was none.
QString LerRecusaAtualizacao(TdmPrinc& dm);

}  // namespace quarvo
