# The translations of the interface: every solvenar_<code>.ts of this folder is compiled by lrelease
# into a .qm file, and all of them into one resource, "translations", under the prefix
# /translations, each file named by its language code alone (":/translations/de"). The options
# dialog lists these entries and the translators are loaded from them.
# `cmake --build build --target update_translations` refreshes the .ts files from the sources.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

file(GLOB solvenar_ts_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/solvenar_*.ts)
set(solvenar_qm_dir ${CMAKE_CURRENT_BINARY_DIR}/locale)
set_source_files_properties(${solvenar_ts_files} PROPERTIES OUTPUT_LOCATION ${solvenar_qm_dir})
qt_add_lrelease(solvenar_qt TS_FILES ${solvenar_ts_files} QM_FILES_OUTPUT_VARIABLE solvenar_qm_files)
# The refresh is scripts/update-translations.py (the node's text list, then lupdate over our own
# sources, headers and forms only, the English file with its plural forms alone); the test
# Translations.* runs it with --check, so a refresh of current files changes nothing.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(update_translations
                  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/update-translations.py
                          --lupdate $<TARGET_FILE:Qt6::lupdate>
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)

set(solvenar_qrc_entries "")
foreach(ts_file ${solvenar_ts_files})
  get_filename_component(ts_name ${ts_file} NAME_WE)
  string(REGEX REPLACE "^solvenar_" "" language_code ${ts_name})
  string(APPEND solvenar_qrc_entries "    <file alias=\"${language_code}\">${ts_name}.qm</file>\n")
endforeach()
file(CONFIGURE OUTPUT ${solvenar_qm_dir}/translations.qrc
     CONTENT "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/translations\">\n${solvenar_qrc_entries}</qresource>\n</RCC>\n")
qt_add_resources(solvenar_translation_sources ${solvenar_qm_dir}/translations.qrc)
set_source_files_properties(${solvenar_translation_sources} PROPERTIES SKIP_AUTOGEN ON)
target_sources(solvenar_qt PRIVATE ${solvenar_translation_sources})
