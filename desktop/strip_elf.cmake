# Run by CPack on its staging tree before it packs it: strips every ELF file
# as Debian's own packages are stripped, without the .comment and .note
# sections (the compiler's and linker's names), and a module of its symbols
# that nothing links against (its entries are dynamic symbols and stay).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(how --remove-section=.comment --remove-section=.note)
  if(file MATCHES "\\.so$")
    list(APPEND how --strip-unneeded)
  endif()
  execute_process(COMMAND strip ${how} "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${file}")
  endif()
endforeach()
