# Fails when a translation has an unfinished or missing entry:
#   cmake -DLUPDATE=... -DSOURCES="texts.cpp;..." -DTS=kestrin_xx.ts -DWORK=dir -DSTAMP=file
#         -P check-ts.cmake
# lupdate brings a copy of TS up to date with the texts the sources have; every entry of the
# copy must then be translated, none may be left over from a text the program no longer has,
# and the copy must equal TS (run the update_translations target to bring TS up to date).
cmake_minimum_required(VERSION 3.25)

get_filename_component(name "${TS}" NAME)
set(copy "${WORK}/${name}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY_FILE "${TS}" "${copy}")
execute_process(COMMAND "${LUPDATE}" -silent -locations none -no-obsolete ${SOURCES} -ts "${copy}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${TS}")
endif()
file(READ "${copy}" updated)
file(READ "${TS}" original)
string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"unfinished\"" unfinished
    "${updated}")
string(REGEX MATCHALL "type=\"(unfinished|vanished|obsolete)\"" open "${updated}")
if(open)
    list(LENGTH open count)
    message(FATAL_ERROR "${TS}: ${count} entries are not translated (or no longer used):\n"
        "${unfinished}\nTranslate them (linguist, or by hand) after "
        "`cmake --build BUILD --target update_translations`.")
endif()
if(NOT updated STREQUAL original)
    message(FATAL_ERROR "${TS} is not up to date with the sources: "
        "run `cmake --build BUILD --target update_translations` and review the change.")
endif()
file(TOUCH "${STAMP}")
