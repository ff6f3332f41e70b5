int unused_frame_test;
