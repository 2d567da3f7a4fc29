# The program's modules: shared objects the program loads only when a feature needs them (see
# src/modules/module_loader.h). A module holds only its own code; the program's code it calls is
# resolved against the program, which exports its symbols, so there is one copy of every
# registry, cache and setting.
#
# kelvrik_add_module(<name> ENTRY <source> CODE <static libraries>... LIBS <shared libraries>...)
#   ENTRY: the file defining kelvrikModule(); CODE: the libraries whose objects make up the
#   module (their own dependencies are not linked in); LIBS: the shared libraries they need.
# The module is built beside the program, so that it runs from the build folder, and installed
# into lib/kelvrik.
set(KELVRIK_MODULE_INSTALL_DIR lib/kelvrik)

function(kelvrik_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ENTRY" "CODE;LIBS")
  # The entry is compiled with the code's include folders, then only its objects are taken.
  add_library(${name}_entry OBJECT ${arg_ENTRY})
  target_link_libraries(${name}_entry PRIVATE ${arg_CODE})
  kelvrik_warnings(${name}_entry)
  add_library(${name} MODULE $<TARGET_OBJECTS:${name}_entry>)
  foreach(code IN LISTS arg_CODE)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${code}>)
  endforeach()
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY $<TARGET_FILE_DIR:kelvrik>)
  # Building the program builds its modules.
  add_dependencies(kelvrik ${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${KELVRIK_MODULE_INSTALL_DIR})
endfunction()
