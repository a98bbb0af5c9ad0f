# pixomare_embarquer_pages(<target> <folder>): a static library <target>
# whose pages_embarquees() holds every file below <folder>, keyed by its
# path from the folder ("/index.html", "/assets/x.js").
add_executable(pixomare_embarqueur ${CMAKE_CURRENT_LIST_DIR}/embarquer_pages.cpp)
set_target_properties(pixomare_embarqueur PROPERTIES CXX_STANDARD 23)

function(pixomare_embarquer_pages cible dossier)
  get_filename_component(dossier "${dossier}" ABSOLUTE)
  file(GLOB_RECURSE fichiers CONFIGURE_DEPENDS "${dossier}/*")
  set(sortie "${CMAKE_CURRENT_BINARY_DIR}/${cible}_table.cpp")
  add_custom_command(OUTPUT "${sortie}"
    COMMAND pixomare_embarqueur "${sortie}" "${dossier}"
    DEPENDS pixomare_embarqueur ${fichiers}
    COMMENT "Pages embarquées : ${dossier}"
    VERBATIM)
  add_library(${cible} STATIC "${sortie}")
  target_link_libraries(${cible} PUBLIC pixomare_commun)
endfunction()
