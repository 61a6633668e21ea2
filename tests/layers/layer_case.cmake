# A small project of interface libraries named like ours, laid out by CASE, for the layer check's tests.
cmake_minimum_required(VERSION 3.25)
project(layer_case NONE)
include(${TANDORIL_CMAKE_DIR}/TandorilLayers.cmake)

add_library(Qt6::Widgets INTERFACE IMPORTED)
add_library(Qt6::Core INTERFACE IMPORTED)
foreach(name text gui appstate data analysis_compute analysis app)
  add_library(tandoril_${name} INTERFACE)
endforeach()
target_link_libraries(tandoril_gui INTERFACE tandoril_text Qt6::Widgets)
target_link_libraries(tandoril_appstate INTERFACE tandoril_text Qt6::Core)
target_link_libraries(tandoril_data INTERFACE tandoril_appstate tandoril_gui)
target_link_libraries(tandoril_analysis_compute INTERFACE tandoril_text)
target_link_libraries(tandoril_analysis INTERFACE tandoril_analysis_compute tandoril_data)
target_link_libraries(tandoril_app INTERFACE tandoril_analysis)

if(CASE STREQUAL "upward")
  target_link_libraries(tandoril_data INTERFACE tandoril_analysis) # a shared service reaching a feature
elseif(CASE STREQUAL "widgets_in_compute")
  target_link_libraries(tandoril_analysis_compute INTERFACE tandoril_data) # data shows message boxes
elseif(CASE STREQUAL "widgets_in_state")
  target_link_libraries(tandoril_appstate INTERFACE $<LINK_ONLY:Qt6::Widgets>)
endif()

tandoril_layer(tandoril_text text)
tandoril_layer(tandoril_gui gui)
tandoril_layer(tandoril_appstate appstate WITHOUT_WIDGETS)
tandoril_layer(tandoril_data data)
tandoril_layer(tandoril_analysis_compute features WITHOUT_WIDGETS)
tandoril_layer(tandoril_analysis features)
tandoril_layer(tandoril_app app)
tandoril_check_layers()
