# Manual pages, one per program, made at build time by help2man from the
# program's own --help, so that the page and the help cannot drift apart. What
# --help does not say (the name line, files, examples, see also) comes from
# <program>.h2m beside the program's sources, when there is one.
#
# The programs are found, not listed: every executable target named rxp4417-*
# defined under the given directories is a program the package installs, so a
# new tool gets its page without a line here.

find_program(RXP4417_HELP2MAN help2man)
find_program(RXP4417_GZIP gzip REQUIRED)

function(rxp4417_programs_under directory out)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    set(programs)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" AND target MATCHES "^rxp4417-")
            list(APPEND programs ${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        rxp4417_programs_under(${subdirectory} more)
        list(APPEND programs ${more})
    endforeach()
    set(${out} ${programs} PARENT_SCOPE)
endfunction()

function(rxp4417_add_man_pages)
    if(NOT RXP4417_HELP2MAN)
        message(FATAL_ERROR "help2man makes the manual pages: install it (apt-get install help2man)")
    endif()
    set(programs)
    foreach(directory IN LISTS ARGN)
        rxp4417_programs_under(${CMAKE_CURRENT_SOURCE_DIR}/${directory} found)
        list(APPEND programs ${found})
    endforeach()

    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/man)
    set(pages)
    foreach(program IN LISTS programs)
        get_target_property(source_dir ${program} SOURCE_DIR)
        set(include ${source_dir}/${program}.h2m)
        set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
        # A program whose --help leaves options to another (the monitor's --help-all adds
        # Qt's) names that one in the property RXP4417_MAN_HELP_OPTION.
        get_target_property(help_option ${program} RXP4417_MAN_HELP_OPTION)
        if(help_option)
            set(help_option --help-option=${help_option})
        else()
            set(help_option)
        endif()
        set(include_option)
        set(include_dependency)
        if(EXISTS ${include})
            set(include_option --include=${include})
            set(include_dependency ${include})
        endif()
        # The program is started through PATH, as a user starts it, so that its
        # usage line names it as the user types it. The version is the
        # project's, so a program's page never depends on how --version is
        # worded. Leak checking is off: a sanitizer build's report would be
        # taken for the help text.
        add_custom_command(OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -E env
                "PATH=$<TARGET_FILE_DIR:${program}>:/usr/bin:/bin" LC_ALL=C.UTF-8
                QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                ${RXP4417_HELP2MAN} --no-info --locale=C.UTF-8
                --version-string=${PROJECT_VERSION} ${help_option} ${include_option}
                --output=${page} ${program}
            COMMAND ${RXP4417_GZIP} -9nkf ${page}
            DEPENDS ${program} ${include_dependency}
            COMMENT "Manual page of ${program}"
            VERBATIM)
        list(APPEND pages ${page}.gz)
    endforeach()
    add_custom_target(rxp4417_man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
