# The title scene from start-up through its menu, a short game and back,
# played headless from tests/scripts/title_tour.script.
if(TARGET solochain)
  add_test(NAME title_tour
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_title_tour.sh $<TARGET_FILE:solochain>
            ${CMAKE_CURRENT_LIST_DIR}/title_tour.script ${CMAKE_CURRENT_BINARY_DIR}/title_tour
            $<TARGET_FILE:solochain-compare-run> ${CMAKE_SOURCE_DIR}/tests/golden/title_tour)
  set_tests_properties(title_tour PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy" TIMEOUT 300)
endif()
