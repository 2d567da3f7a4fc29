# Only the window code may link Qt Widgets: everything below it must run headless.
function(kelvrik_check_no_widgets)
  foreach(target IN LISTS ARGN)
    get_target_property(libs ${target} LINK_LIBRARIES)
    if(libs AND "${libs}" MATCHES "Widgets")
      message(FATAL_ERROR "${target} links Qt Widgets; only the window code may do that")
    endif()
  endforeach()
endfunction()
