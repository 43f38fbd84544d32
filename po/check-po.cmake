# Fails when a message catalogue has an unfinished or missing entry:
#   cmake -DMSGMERGE=... -DMSGFMT=... -DPO=xx.po -DPOT=kestrin.pot -DWORK=dir -DSTAMP=file
#         -P check-po.cmake
# msgmerge brings a copy of PO up to date with the texts the sources have (without guessing at
# near matches); `msgfmt --check --statistics` must then count every message translated, none
# untranslated or fuzzy.
cmake_minimum_required(VERSION 3.25)

get_filename_component(name "${PO}" NAME)
file(MAKE_DIRECTORY "${WORK}")
set(merged "${WORK}/${name}")
execute_process(COMMAND "${MSGMERGE}" --quiet --no-fuzzy-matching -o "${merged}" "${PO}" "${POT}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "msgmerge failed on ${PO}")
endif()
execute_process(COMMAND "${MSGFMT}" --check --statistics -o /dev/null "${merged}"
    RESULT_VARIABLE status ERROR_VARIABLE statistics)
string(STRIP "${statistics}" statistics)
if(NOT status EQUAL 0 OR statistics MATCHES "untranslated|fuzzy")
    execute_process(COMMAND msgattrib --untranslated --no-obsolete "${merged}"
        OUTPUT_VARIABLE untranslated ERROR_QUIET)
    message(FATAL_ERROR "${PO}: ${statistics}\n${untranslated}\nTranslate every entry after "
        "`cmake --build BUILD --target update_po`.")
endif()
file(TOUCH "${STAMP}")
