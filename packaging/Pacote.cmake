# The Debian packages (`make package`, CPack):
#   quarvo-gnre      the program and launcher in /opt/quarvo-gnre with Report/,
#                    schemas/, the database script and the public key;
#                    /usr/bin/quarvo-gnre; the menu entry and the icons
#   quarvo-gnre-dev  the engine libraries, headers, CMake package and
#                    pkg-config file under /usr (the ZeltGNRE component)
# The program folder carries the package's mark: the program then keeps its
# data in the user's (or the machine's) data folder and never replaces itself.
include(GNUInstallDirs)

set(QUARVO_PASTA_PACOTE /opt/quarvo-gnre)
set(_pacote ${CMAKE_BINARY_DIR}/pacote)
file(MAKE_DIRECTORY ${_pacote})

install(TARGETS Quarvo_GNRE QuarvoLauncher RUNTIME DESTINATION ${QUARVO_PASTA_PACOTE} COMPONENT programa)
install(FILES ${PROJECT_SOURCE_DIR}/resources/GNRE_GUIA.fr3 DESTINATION ${QUARVO_PASTA_PACOTE}/Report
        COMPONENT programa)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/schemas/ DESTINATION ${QUARVO_PASTA_PACOTE}/schemas
        COMPONENT programa FILES_MATCHING PATTERN "*.xsd")
install(FILES ${PROJECT_SOURCE_DIR}/resources/CreateDb.sql ${PROJECT_SOURCE_DIR}/resources/QuarvoAtualizacao.pub
        DESTINATION ${QUARVO_PASTA_PACOTE} COMPONENT programa)

# The mark, the Firebird tool the program runs once to create its database
# and the command on the PATH (links are installed as links).
file(WRITE ${_pacote}/instalado-por-pacote "deb\n")
file(CREATE_LINK /usr/bin/isql-fb ${_pacote}/isql SYMBOLIC)
file(CREATE_LINK ${QUARVO_PASTA_PACOTE}/Quarvo_GNRE ${_pacote}/quarvo-gnre SYMBOLIC)
install(FILES ${_pacote}/instalado-por-pacote ${_pacote}/isql DESTINATION ${QUARVO_PASTA_PACOTE}
        COMPONENT programa)
install(FILES ${_pacote}/quarvo-gnre DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programa)

# The menu entry and the icon: the drawing, and its PNG sizes made from it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quarvo-gnre.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT programa)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quarvo-gnre.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programa)
find_program(QUARVO_RSVG_CONVERT rsvg-convert)
if(QUARVO_RSVG_CONVERT)
  set(_pngs)
  foreach(_lado 16 24 32 48 64 128 256)
    set(_png ${_pacote}/icones/${_lado}x${_lado}/quarvo-gnre.png)
    add_custom_command(OUTPUT ${_png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${_pacote}/icones/${_lado}x${_lado}
                       COMMAND ${QUARVO_RSVG_CONVERT} -w ${_lado} -h ${_lado} -o ${_png}
                               ${CMAKE_CURRENT_LIST_DIR}/quarvo-gnre.svg
                       DEPENDS ${CMAKE_CURRENT_LIST_DIR}/quarvo-gnre.svg VERBATIM)
    list(APPEND _pngs ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_lado}x${_lado}/apps
            COMPONENT programa)
  endforeach()
  add_custom_target(quarvo_icones ALL DEPENDS ${_pngs})
else()
  message(WARNING "rsvg-convert not found: the package cannot be made (install librsvg2-bin)")
endif()

set(CPACK_PACKAGE_NAME quarvo-gnre)
set(CPACK_PACKAGE_VENDOR "Quarvo Sistemas")
set(CPACK_PACKAGE_CONTACT "Quarvo Sistemas <suporte@quarvo.com.br>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Gerador de GNRE: guias de recolhimento do ICMS a partir das NF-e")
set(CPACK_GENERATOR DEB)
# Programs without their debugging sections (static libraries keep their symbols).
set(CPACK_STRIP_FILES ON)
# Relative destinations go under /usr, the program folder stays in /opt.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL programa ZeltGNRE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAMA_PACKAGE_NAME quarvo-gnre)
set(CPACK_DEBIAN_PROGRAMA_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PROGRAMA_DESCRIPTION
    "Gerador de GNRE: guias de recolhimento do ICMS a partir das NF-e
Lê os XML das NF-e, compõe as guias GNRE (e DARE-SP) das vendas interestaduais, envia os lotes
ao portal com o certificado digital do emitente e imprime as guias. Janela e linha de comando.")
# The shared libraries actually linked (Qt 6, OpenSSL, curl, libxml2, libzint,
# libzip, libp11, p11-kit) come from dpkg-shlibdeps; what is only loaded at
# run time is named: Qt's Firebird driver and window plugins, the embedded
# Firebird engine, its isql-fb and the PKCS#11 module registry.
set(CPACK_DEBIAN_PROGRAMA_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMA_PACKAGE_DEPENDS
    "libqt6sql6-ibase, qt6-qpa-plugins, libfbclient2, firebird3.0-server-core, firebird3.0-utils, p11-kit")
set(CPACK_DEBIAN_PROGRAMA_PACKAGE_RECOMMENDS "fonts-dejavu-core, desktop-file-utils")

set(CPACK_DEBIAN_ZELTGNRE_PACKAGE_NAME quarvo-gnre-dev)
set(CPACK_DEBIAN_ZELTGNRE_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_ZELTGNRE_DESCRIPTION
    "Motor GNRE (Zelt): bibliotecas, cabeçalhos e pacote CMake
As camadas do motor como bibliotecas estáticas (ZeltGNRE::Engine e uma por camada), os arquivos
de esquema do GNRE, o pacote CMake (find_package(ZeltGNRE)) e o arquivo pkg-config zelt-gnre.")
# The layers are static: a program that links them links what they use.
set(CPACK_DEBIAN_ZELTGNRE_PACKAGE_DEPENDS
    "libssl-dev, libcurl4-openssl-dev, libxml2-dev, zlib1g-dev, nlohmann-json3-dev, libp11-dev, libp11-kit-dev, pkg-config, qt6-base-dev")

include(CPack)
