# Writes the texts that the programs take from data rather than from a translation call, so
# that lupdate and xgettext find them:
#   cmake -DJSON="a.json;b.json" -DHEADERS="x.h;y.h" -DOUTPUT=file.cpp -DMARK=QT_TRANSLATE_NOOP
#         -DCONTEXT=Kestrin -P collect-texts.cmake
# JSON: dialog templates (caption, control texts and accessible names) and the string table.
# HEADERS: every `std::string_view kName = "..." "...";` constant and every `.member = "...",`
# of a table, literals joined, escapes kept.
# MARK: QT_TRANSLATE_NOOP (with CONTEXT) for lupdate, or N_ for xgettext.
# EXCLUDED: constants that hold no text for people (a table of escape letters).
# COUNTED: the constants whose text counts something, shown in the plural form of the count
# (QT_TRANSLATE_N_NOOP for lupdate).
cmake_minimum_required(VERSION 3.25)

set(texts)
set(counted)

# A JSON string as the body of a C string literal.
function(c_escape value out)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    # A CMake list would split at a semicolon.
    string(REPLACE ";" "<semicolon>" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Adds the text under `key` of the JSON object held in the variable `object_var`.
function(add_json_text object_var key)
    string(JSON value ERROR_VARIABLE missing GET "${${object_var}}" ${key})
    if(NOT missing AND NOT value STREQUAL "")
        c_escape("${value}" escaped)
        set(texts ${texts} "${escaped}" PARENT_SCOPE)
    endif()
endfunction()

foreach(path IN LISTS JSON)
    file(READ "${path}" document)
    add_json_text(document caption)
    foreach(table controls strings)
        string(JSON count ERROR_VARIABLE missing LENGTH "${document}" ${table})
        if(missing OR count EQUAL 0)
            continue()
        endif()
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON entry GET "${document}" ${table} ${i})
            add_json_text(entry text)
            add_json_text(entry accessibleName)
        endforeach()
    endforeach()
endforeach()

set(literal "\"([^\"\\\\]|\\\\.)*\"")
foreach(path IN LISTS HEADERS)
    file(READ "${path}" source)
    # A CMake list would split at a semicolon.
    string(REPLACE ";" "<semicolon>" source "${source}")
    string(REGEX MATCHALL "std::string_view k[A-Za-z0-9_]+ =[ \n]*(${literal}[ \n]*)+<semicolon>"
        constants "${source}")
    # The members of a table of texts: `.name = "...",`.
    string(REGEX MATCHALL "\\.[A-Za-z0-9_]+ =[ \n]*(${literal}[ \n]*)+,"
        members "${source}")
    foreach(constant IN LISTS constants members)
        string(REGEX MATCH "k[A-Za-z0-9_]+" name "${constant}")
        if(name IN_LIST EXCLUDED)
            continue()
        endif()
        string(REGEX MATCHALL "${literal}" parts "${constant}")
        set(joined "")
        foreach(part IN LISTS parts)
            string(REGEX REPLACE "^\"(.*)\"$" "\\1" part "${part}")
            string(APPEND joined "${part}")
        endforeach()
        if(NOT joined STREQUAL "")
            list(APPEND texts "${joined}")
            if(name IN_LIST COUNTED)
                list(APPEND counted "${joined}")
            endif()
        endif()
    endforeach()
endforeach()

list(REMOVE_DUPLICATES texts)
# Texts without a letter ("...", a version number) read the same in every language.
list(FILTER texts INCLUDE REGEX "[A-Za-z]")
set(body "// Made by collect-texts.cmake from the templates and the text headers; not compiled.\n")
string(APPEND body "void texts() {\n")
foreach(text IN LISTS texts)
    if(MARK STREQUAL "QT_TRANSLATE_NOOP" AND text IN_LIST counted)
        string(APPEND body "    QT_TRANSLATE_N_NOOP(\"${CONTEXT}\", \"${text}\");\n")
    elseif(MARK STREQUAL "QT_TRANSLATE_NOOP")
        string(APPEND body "    QT_TRANSLATE_NOOP(\"${CONTEXT}\", \"${text}\");\n")
    else()
        string(APPEND body "    ${MARK}(\"${text}\");\n")
    endif()
endforeach()
string(APPEND body "}\n")
string(REPLACE "<semicolon>" ";" body "${body}")
file(WRITE "${OUTPUT}.new" "${body}")
# Unchanged texts keep the old file, so nothing that depends on it runs again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
