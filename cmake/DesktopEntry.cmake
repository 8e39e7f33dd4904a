# A program's desktop menu entry and its icon: the entry NAME.desktop and the
# drawing NAME.svg from a folder beside the program's sources, and a 48 px
# rendering of the drawing, made at build time, for menus that take no SVG.

find_program(RXP4417_RSVG_CONVERT rsvg-convert)
if(NOT RXP4417_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert renders the icons: install it (apt-get install librsvg2-bin)")
endif()

function(rxp4417_install_desktop_entry name folder)
    set(icon_svg ${folder}/${name}.svg)
    set(icon_png ${CMAKE_CURRENT_BINARY_DIR}/icons/48x48/${name}.png)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons/48x48)
    add_custom_command(OUTPUT ${icon_png}
        COMMAND ${RXP4417_RSVG_CONVERT} --width=48 --height=48 --output=${icon_png} ${icon_svg}
        DEPENDS ${icon_svg}
        VERBATIM)
    add_custom_target(${name}_icon ALL DEPENDS ${icon_png})

    install(FILES ${folder}/${name}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
endfunction()
