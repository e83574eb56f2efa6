# The saver's options that take a number, each as its lowest, highest and default value: the one place for them.
# The build writes them into the options' parsing (saver_ranges.h) and into the sliders of the screensaver daemon's
# option file (wormsaver.xml), so the two cannot differ.
set(WORMSAVER_RINGS_RANGE 1 50 10)     # the worm's rings at the start
set(WORMSAVER_RADIUS_RANGE 1 20 5)     # their radius
set(WORMSAVER_SPACING_RANGE 1 40 8)    # the pixels between two rings
set(WORMSAVER_SPEED_RANGE 1 240 60)    # passes a second at the default delay
set(WORMSAVER_CHANGE_RANGE 0 600 15)   # seconds between two changes of the demo; 0 for none
set(WORMSAVER_SEED_RANGE 0 2147483647 0)  # a fixed random seed; 0 for a new one every start

foreach(option IN ITEMS RINGS RADIUS SPACING SPEED CHANGE SEED)
  list(GET WORMSAVER_${option}_RANGE 0 WORMSAVER_${option}_LOW)
  list(GET WORMSAVER_${option}_RANGE 1 WORMSAVER_${option}_HIGH)
  list(GET WORMSAVER_${option}_RANGE 2 WORMSAVER_${option}_DEFAULT)
endforeach()
