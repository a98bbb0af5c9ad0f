# The pages' content-security policy has one source, the page contract
# (contrat/contrat.json, member "csp"): the page tests serve it, and this
# writes it into a header for the core's context.
set(_contrat "${CMAKE_SOURCE_DIR}/contrat/contrat.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_contrat}")
file(READ "${_contrat}" _texte)
string(JSON _n LENGTH "${_texte}" csp)
set(PIXOMARE_POLITIQUE_ENTREES "")
math(EXPR _dernier "${_n} - 1")
foreach(_i RANGE ${_dernier})
  string(JSON _directive MEMBER "${_texte}" csp ${_i})
  string(JSON _sources GET "${_texte}" csp "${_directive}")
  string(APPEND PIXOMARE_POLITIQUE_ENTREES "    {R\"(${_directive})\", R\"(${_sources})\"},\n")
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/cmake/politique_contrat.hpp.in" "${CMAKE_BINARY_DIR}/genere/politique_contrat.hpp" @ONLY)
