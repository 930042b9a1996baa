# What `cmake --install` puts in the system's places besides the programs (whose
# rules sit with their targets: bin/zelmar, bin/zelmar-cli, bin/zelmar-build):
#   share/zelmar/                    the database, built from the Synodal text at
#                                    install time (ZELMAR_INSTALL_DATABASE), and
#                                    the program's font files
#   share/man/man1/                  zelmar-cli.1, zelmar-build.1
#   share/applications/              zelmar.desktop
#   share/icons/hicolor/scalable/apps/zelmar.svg
#   share/doc/zelmar/help/           the help pages (the program carries them too)
# The programs look for this database when their own folder holds none
# (engine/text/data_location.h); its DATA folder is not the users' to write, so
# their topics go to $XDG_DATA_HOME/zelmar/DATA (engine/topics/topics_location.h).
option(ZELMAR_INSTALL_DATABASE "Build the database from the Synodal text when installing" ON)

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/zelmar-cli.1 ${PROJECT_SOURCE_DIR}/docs/man/zelmar-build.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/zelmar.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zelmar.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/help)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelmar/help)
endif()

if(ZELMAR_INSTALL_DATABASE AND TARGET zelmar-build)
  # Built in place by the builder just built; it replaces the
  # folder only when the whole database is complete and keeps its DATA.
  install(CODE "
    set(zelmar_out \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zelmar\")
    if(EXISTS \"${ZELMAR_USFM}/01-genesis.usfm\" AND EXISTS \"${ZELMAR_MORPHOLOGY}/words.dawg\")
      message(STATUS \"Building the database: \${zelmar_out}\")
      execute_process(COMMAND \"$<TARGET_FILE:zelmar-build>\" --usfm \"${ZELMAR_USFM}\"
                              --morphology \"${ZELMAR_MORPHOLOGY}\" --out \"\${zelmar_out}\"
                      RESULT_VARIABLE zelmar_rc OUTPUT_QUIET)
      if(NOT zelmar_rc EQUAL 0)
        message(FATAL_ERROR \"zelmar-build failed (\${zelmar_rc}): no database installed\")
      endif()
    else()
      message(WARNING \"The Synodal text (${ZELMAR_USFM}) or the dictionary (${ZELMAR_MORPHOLOGY}) is missing: \"
                      \"no database installed. Build it with: zelmar-build --usfm DIR --morphology DIR \"
                      \"--out ${CMAKE_INSTALL_FULL_DATADIR}/zelmar\")
    endif()")
endif()
