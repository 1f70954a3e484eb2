# Who makes the program, in the form the AppStream of the Debian it is built
# on reads: AppStream 1.0 (Debian 13) has <developer>, and calls the older
# <developer_name> deprecated; 0.16 (Debian 12) knows only <developer_name>.
# The package is built on the Debian it is for (tools/package), so its
# metadata follows the appstreamcli found there; without one, the current
# form.
set(developer_name "The Orvane developers")
set(ORVANE_APPSTREAM_DEVELOPER
    "<developer id=\"org.orvane\">\n    <name>${developer_name}</name>\n  </developer>")
find_program(ORVANE_APPSTREAMCLI appstreamcli)
mark_as_advanced(ORVANE_APPSTREAMCLI)
if(ORVANE_APPSTREAMCLI)
  execute_process(COMMAND ${ORVANE_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version
                  ERROR_QUIET)
  if(appstream_version MATCHES "version: 0\\.")
    set(ORVANE_APPSTREAM_DEVELOPER "<developer_name>${developer_name}</developer_name>")
  endif()
endif()
