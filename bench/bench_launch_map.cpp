// Launching the program, with a map on its command line or without one, to
// its final picture: the first drawn frame after which the screen no longer
// changes. Each launch is a fresh process (this executable started again in
// its launch mode), so nothing the benchmark built or an earlier launch left
// is in it, and the time counts from before the process was started. Every
// launch finds the same data folder, one that a first launch without a map
// has already set up (a later launch, as a user's is), and the driver's
// shader cache that launch filled.
// Maps: bench/BenchMaps.h's trees of 1,000, 10,000 and 50,000 nodes (Build),
// laid out as a user's map is saved (LayOut); such a tree of 2,000 nodes
// with a picture and a note on each (BuildWithPictures); the
// 200,000-node map whose nodes all stand at the origin (BuildStacked: its
// read is repaired, so the open job writes its copy node by node while the
// map is shown; goal: interactive under 10 s and 1 GB); and a node holding a
// 10 MB title of words or of one word (BuildLongTitle; goal: under 5 s and
// 600 MB). Each is saved as ".nodl" once per run of the benchmark.
// The split, in seconds from the start: the home screen built behind the
// loading screen (home_s), the open job's start and the tree it hands to the
// canvas (job_start_s, tree_s; between them the read of Content.xml begins,
// the archive extracted and the header read, at content_start_s, and has
// made every node, before placing them, at content_read_s), the job's end
// as the editor learns it (job_end_s), the editor free of the job and of
// the copy it writes after a repaired read (job_done_s), every node laid
// out (layout_s), the first frame that draws the map (map_frame_s;
// canvas_s the first with the editor shown at all; the resident size just
// after it, map_frame_rss_MiB and map_frame_peak_MiB, and when the editor
// is free, job_done_rss_MiB; the peak is taken per iteration of the loop,
// so each frame's row ends with the peak since the frame before and
// peak_frame names the frame that reached the launch's peak),
// and the final picture (final_s), with the drawn frames between the first
// map frame and the final picture (later_frames; later_map_draws of them
// drew the map rather than copy it) and their main-thread CPU.
// Each drawn frame is read back and compared with the last one: a frame that
// draws what the screen already shows is no change (the read-back is left
// out of the frame's CPU; its whole time is readback_s). The frames print as
// a table, one row each, with what each did since the last: layout passes,
// node geometries and line paths built, texts laid out, glyph pages made,
// textures uploaded, snapshot and preview work, timed copies started here
// and running on a job. Then the idle loop with the map open (CPU of the
// process per second of wall clock, drawn frames and thread wake-ups per
// second, over eight quiet seconds) and the memory at the end:
// peak and resident size, the heap, and the heap that releasing the lines'
// sprites, the nodes' sprites and then the map gives back (the rest of the
// heap: glyph pages, textures under the software driver, caches; resident
// beyond the heap: the driver's and the program's code and mappings).
// One launch per run: take min and median with --benchmark_repetitions=5.
// A launch that did not settle within its bound still prints its figures
// (above the error), so a map that takes minutes can be measured in part.
//
// What the frames after the first map frame did, before -> after a map
// just read was built whole in its first frame (node sizes, layout and
// lines placed without moves, the view fitted without the zoom animation)
// and not drawn before: min / median of three runs each, at load 35 on 8
// cores (so some three to five times the figures of a quiet machine):
//   1,000 nodes   final picture 7.09 / 7.49 -> 4.14 / 5.11 s; frames drawn
//                 after the first map frame 42 -> 24; their main-thread CPU
//                 0.56 -> 0.06 s; peak RSS 135 / 139 -> 129 MiB
//   10,000 nodes  final picture 22.7 / 27.5 -> 10.8 / 11.4 s; later frames
//                 44 -> 24; their main-thread CPU 4.9 / 6.2 -> 1.4 / 2.2 s;
//                 peak RSS 193 -> 182 / 183 MiB
//   home screen   final picture 3.78 / 3.90 s (the same code), home frame
//                 at 2.75 s, then 40 frames of the loading screen's fade
// Before, each of the 42-44 frames moved every node a step towards the size
// the program gives it and zoomed a step towards the fit, rebuilding every
// node's geometry and every line's path; the final picture is the same
// (the 1,000- and 10,000-node maps, Day and Night: 4 pixels of 960,000
// differ by one step of a line's edge). The frames left are the progress
// dialog fading out over the map, each drawing the whole map. At 50,000
// nodes (one run, load 28): the open job 18.4 s, the one frame that builds
// the map 5.9 s of main-thread CPU (200,000 node geometries: four a node,
// 102,000 line paths, 50,006 text layouts), peak RSS 410 MiB, idle 3.95 %
// of a core with 0.12 frames and 19.8 wake-ups a second.
// Then each node's geometry built for its own changes only while the map
// settles (not again for each pass of the canvas: 4 -> 2 a node), the
// frames that fade controls in over the finished map copying the map
// rather than drawing it (map_draw counts the frames that drew it), and no
// safety frames once the program has been quiet for three seconds; min /
// median of three runs each, interleaved, at load 20-35 on 8 cores:
//   10,000 nodes  process CPU of the frames after the first map frame
//                 1.87 / 1.92 -> 1.20 / 1.49 s; idle 1.71 / 1.82 ->
//                 0.85 / 1.03 % of a core, 0.12 -> 0 frames and
//                 16.3 / 22.5 -> 12.3 / 13.5 wake-ups a second
//   50,000 nodes  (one run each) later frames' process CPU 3.05 -> 2.15 s;
//                 idle 2.13 -> 0.95 %, 18.2 -> 12.9 wake-ups a second;
//                 peak RSS 390 -> 393 MiB
//   final pictures of the 1,000- and 10,000-node maps byte for byte the
//   same; the final-picture times themselves moved with the load only.
// The stacked map, before -> after plain lines under the pile and nodes
// whose end lies within the end of a node as tall over them are left out
// (one run each, interleaved, at load 33-46 on 8 cores):
//   2,000 nodes   final picture 61.3 / 83.9 -> 25.2 s; children drawn in
//                 each settled frame 2,258 (2,039 of them lines) -> 14;
//                 peak RSS 353-367 -> 302 MiB, heap at the end 183 -> 87 MiB
//   20,000 nodes  final picture 320 / 332 -> 141 s; settled frames' main
//                 thread 0.6-1.5 s -> 0.13-0.19 s; peak RSS 1,229 / 1,307
//                 -> 1,031 MiB
//   200,000 nodes (after only) no settled screen within the 600 s bound:
//                 the first map frame at 401 s, 88.7 s of main-thread CPU
//                 (every node's geometry, line path and title made while
//                 the fills fade in and nothing lies under them yet); RSS
//                 about 6 GB.
// The final picture of 2,000 nodes differs in 1,293 of 960,000 pixels,
// along the pile's top and bottom edges, where fewer frames and shadows
// blend over each other.
// The home screen, before -> after the tab bar's indicator stands at its
// tab from the bar's first frame instead of gliding in from the corner
// (four and five runs at load 32-38 on 8 cores): frames after the home
// screen's first 40 -> 12, final picture minus home frame 0.88-1.18 ->
// 0.66-0.77 s (final picture 2.11-2.90 -> 1.94-2.94 s, with the start's
// own spread). What is left is the views' fade-in (an alpha step of 25
// every 30 ms: 11 steps, about 0.33 s at the least), then nothing; the
// final pictures, Day and Night, are the same to the pixel.
// The idle loop's figures (idle_*) also give the main-thread CPU of an
// update at rest and of the map canvas's tick within it.
// The loop at rest, before -> after it takes the framebuffer's size from
// the window library's callback rather than asking the X server at every
// iteration (one run each, load 34-45): wake-ups a second 13.3-14.8 ->
// 4.95-4.98 (home screen, 10,000 and 50,000 nodes: the five iterations a
// second are all that is left); idle CPU 0.48-0.60 -> 0.63 % (10,000)
// and 0.75-2.12 -> 1.01 % (50,000), home 0.44 %, within the load's
// spread. An update at rest costs the main thread 0.07-0.08 ms at every
// size (0.04 % of a core at five a second): the rest is the cost of
// waking on this virtual machine (perf of the idle home screen: ppoll and
// the kernel's interrupt enabling, no code of the program's own).
// Then fills fading in cover as they will once faded (one run each at
// load 30-35 on 8 cores; the goal at 200,000 nodes: interactive under
// 10 s and 1 GB):
//   2,000 nodes   children drawn in the first map frame 1,643 -> 219 (the
//                 settled pile's), and 219 in every frame of the fade
//                 (1,643 -> 389 over ten frames before); peak RSS 350 ->
//                 256 MiB, heap at the end 233 -> 139 MiB; final picture
//                 25.9 -> 26.2 s: it waits on the copy written after the
//                 repaired read, not on drawing
//   20,000 nodes  the first map frame's draw 5.4-6.8 s -> 1.5-1.7 s of
//                 main-thread CPU; peak RSS 1,335-1,344 -> 1,020 MiB, heap
//                 at the end 1,142 -> 900 MiB; final picture 40.5 -> 35.8 s
//   200,000 nodes final picture 445 -> 273 s; the first map frame at 69
//                 -> 37 s, its main-thread CPU 51.8 -> 20.1 s (its draw
//                 40.6 -> 8.6 s); peak RSS 6,725 -> 3,897 MiB, heap at the
//                 end 5,626 -> 3,779 MiB (load 38 -> 40)
//   final pictures of the 2,000-node pile and the 10,000-node map byte
//   for byte the same. What is left at 200,000 nodes: the open job (the
//   tree at 15 s, its end at 72 s), the first frame's layout
//   (two geometries and two line paths a node, every title laid out), the
//   settled pile's nodes of one height whose ends lie in the top's rounded
//   end (about a tenth of the pile, each drawn every frame: some 450 ms
//   of main-thread CPU a frame at 20,000, 3.7-4.6 s at 200,000), and a
//   second copy after the first whose frames, a second apart, each draw
//   the map.
// Then the canvas's background drawn while the map is read or built: its
// fade-in (eleven steps, one a drawn frame) had run over the first frames
// of the finished map, each of which drew every node again. Five runs
// each (four Day, one Night), interleaved, at load 23-30 on 8 cores,
// min / median:
//   10,000 nodes  frames after the first map frame that draw the map
//                 11-15 -> 4-5; their main-thread CPU 596 / 689 ->
//                 282 / 429 ms; first map frame to final picture
//                 1.10 / 1.35 -> 0.76 / 0.91 s; final picture
//                 4.63 / 6.14 -> 4.19 / 4.66 s; peak RSS 209-210 MiB
//   1,000 nodes   map draws after the first map frame 16-20 -> 12-16 (the
//                 job ends before the fade can); final picture
//                 3.25 / 3.93 -> 3.08 / 3.46 s
//   50,000 nodes  (one run each, load 24-25) map draws after the first
//                 map frame 11 -> 11: the background had faded under the
//                 dialog already (30 frames of the job); what those 11
//                 change is spread over the map's column, not yet named
//   final pictures of 1,000 and 10,000 nodes, Day and Night, byte for byte
//   the same.
// What still draws the map after its first frame: the job's end (its
// messages, the dialog's last tick and its deletion, the multi-select bar
// measured in the editor's update), marks made outside what is drawn over
// the map; the bars fading in over it copy it.
// Then the items inside a node drawn for the edges that show past later
// opaque nodes left out where those fills cover them, and a progress
// strip's steps no longer marking the map changed (one run each at load
// 23-37 on 8 cores; before on the tree before the canvas's background
// change above):
//   20,000 stacked  final picture 225 -> 29.8 s (35.7 s with the titles
//                   alone); frames that draw the map 199 -> 15; peak RSS
//                   1,479 -> 770 MiB. Before, every title at the pile's
//                   edge was drawn, asked for its picture when first drawn,
//                   and each picture's arrival (three a frame) drew the
//                   whole map again, for minutes
//   200,000 stacked (after only) the first map frame at 43 s (12.8 s of
//                   layout and 12.1 s of draw on the main thread); no
//                   settled screen within the 600 s bound: a frame every
//                   10 s that draws the map (4.2 s main thread, 36 s of the
//                   driver's threads), each with a picture made
//   final pictures of the 20,000-node pile the same below the top edge's
//   progress strip (which shows in some runs, before and after, at the
//   progress its copy had: not looked into)
// The 10 MB title (one run each, load 25; the frames clipped to the lines
// in view already): long_title final picture 5.54 s, peak RSS 308 MiB;
// long_word 4.97 s, 314 MiB (goal under 5 s and 600 MB). The laid-out
// title's frame: bench_map_draw BM_FrameLongTitle.
// Then safety frames drawing the map again only while it changed in the
// last three seconds (a progress strip stepping over a settled map kept
// them coming, each drawing the pile again a second apart; one run each,
// load 43-63 on 8 cores):
//   20,000 stacked  before, the bench settled at 13.1-14.7 s (peak RSS
//                   1,171-1,238 MiB) on a picture whose top edge still
//                   showed the title pictures' strip at 23-25 %, while
//                   every second a safety frame drew the map again (0.35-
//                   0.5 s main thread, 4 s of the driver's threads) and the
//                   2,559 title pictures went on being made; after, those
//                   frames copy the map (9-12 ms) and the final picture is
//                   the strip's end at 183-188 s (peak 1,361-1,364 MiB):
//                   the pictures are the work left. They are the titles of
//                   the nodes whose ends lie in the top's rounded end: the
//                   items' box grown by the ink reach has its corner outside
//                   the cover's quarter circle, so the titles are drawn in
//                   the first map frame and each asks for a picture (three
//                   an update).
//   50,000 stacked  settled at 27.1 -> 28.3 s with 2,710 -> 2,743 MiB
//                   (load 49 -> 42), both on a strip still stepping (a step
//                   a percent of some 6,000 pictures); the safety frames
//                   after it 0.85-0.95 s main thread and 10 s of process
//                   CPU each -> 9.5 ms and 54 ms
//   final pictures of the 10,000-node map, Day and Night, byte for byte
//   the same; of the 20,000-node pile (Night) the same below the top edge's
//   strip, which is gone after (the pile's top title differs from run to
//   run, with either build).
// Then each frame timed at its swap (it had been timed after the loop's
// wait for the next frame: up to 200 ms after the final picture, the
// "pause" before the home screen's last step), a fade's frame running the
// update that advances the frame clock (each 25-alpha step 30 ms apart in
// one frame, not 33 ms apart with frames between that drew the old step),
// the job's dialog, the top layer and controls no view holds marking only
// what lies over the map, a change after frames at rest keeping the map's
// copy at once, and the canvas's scroll bars drawn over the copy (at
// 50,000 nodes their eleven-step fade-in drew the whole map at each step).
// Five runs each, interleaved, at load 29-40 on 8 cores, min / median:
//   home screen   final picture 1.02 / 1.10 -> 0.69 / 1.26 s (the home
//                 frame's own start spreads with the load; 12-41 frames
//                 after it in both)
//   10,000 nodes  map draws after the first map frame 6-7 -> 2-5; their
//                 main-thread CPU 158-234 -> 89-160 ms; final picture
//                 1.36 / 2.09 -> 1.34 / 1.53 s
//   50,000 nodes  map draws after the first map frame 11-15 -> 2-3; their
//                 main-thread CPU 348-535 -> 119-181 ms; first map frame to
//                 final picture 0.75 / 0.84 -> 0.57 / 0.63 s; final picture
//                 3.68 / 3.98 -> 3.24 / 3.78 s
//   final pictures of the home screen and the 1,000- and 10,000-node maps,
//   Day and Night, byte for byte the same. What is left after the first
//   map frame: the navigation bar's slide into view, which starts there (the
//   editor's frame step waits for the job) and moves an eighth of the rest,
//   at least half a pixel, a frame: some 26 frames, 0.42 s at 16 ms; the
//   map drawn again for the messages of the job's end (the scroll bars'
//   positions, the open's end), whose delivery marks everything.
// Then the first map frame building each node once (before, a node read
// was built at the size the file gave it, its title laid out, and built
// again at the size the title gave it, its lines built between both), each
// line once between its nodes so sized, and the items a node moved updated
// once where their tick updated them again. The first map frame's counts
// 10,000 nodes: node geometries 20,000 -> 10,000, line paths 20,398 ->
// 10,199 (50,000: 100,000 -> 50,000 and 101,998 -> 50,999); text layouts
// 10,006 and 50,006 (every title, once: a node's size follows its title's
// layout, so none is left for later). Four runs each, interleaved, at load
// 49-60 on 8 cores, min / median:
//   10,000 nodes  the first map frame's update 216 / 236 -> 176 / 183 ms,
//                 main-thread CPU to the map frame 390 / 417 -> 353 /
//                 357 ms; final picture 1.54 / 1.68 -> 1.36 / 1.54 s
//   50,000 nodes  the first map frame's update 1,205 / 1,250 -> 919 /
//                 933 ms, main-thread CPU to the map frame 1,419 / 1,446 ->
//                 1,123 / 1,147 ms; final picture 3.41 / 3.60 -> 2.95 /
//                 3.14 s
//   final pictures of the home screen and the 1,000- and 10,000-node maps,
//   Day and Night, byte for byte the same. What is left of the editor's
//   step in that frame (10,000 nodes, perf): the titles' update about 40 %
//   (their layout a third of it, the rest the title boxes' own panel
//   work), the lines' update 20 % (their entry in the line index about a
//   third of it), the canvas's cull index 14 %.
// Then a map just read holding still under the open job's dialog until the
// job ends (the copy written after a repaired read, then the job's last
// steps): each frame meanwhile copies the first map frame's picture instead
// of drawing a step of the nodes' fade-in, and the fade goes on after. Each
// of those steps drew the pile (200,000 nodes: 3.5 s of main thread, 36 s
// of the driver's threads) and the job waited for each frame's lock, once
// for the header, the content and each of its last steps. One run each at
// load 23-40 on 8 cores (job_done_s; the job's own end is at the start of
// the frame that prints it, some one map draw earlier):
//   200,000 stacked  the editor free at 54.2 s -> 26.9 s
//                    (the job over at 18.7 s: the copy and the job's end
//                    2.0 s after the first map frame, at 16.7 s both); final
//                    picture 121.5 -> 120.7 s, peak RSS 3,775 -> 3,754 MiB
//   50,000 stacked   the editor free at 11.3 / 12.3 / 18.8 s -> 8.2 / 9.4 s;
//                    final picture 27.6 / 28.9 / 47.0 -> 30.5 / 43.7 s (the
//                    last pair with a build beside it)
//   final pictures of the 10,000-node map and the 2,000-node pile, Day and
//   Night, byte for byte the same. What is left is not the job's: the
//   first map frame (200,000: 5.2 s of layout, 5.6 s of draw), and the
//   eleven steps of the fade, each drawing the pile (some 9.5 s apart at
//   200,000); memory at 200,000: 868 MiB the map's objects, 132 MiB their
//   sprites, 2.8 GB more heap that stays (under the software driver, held
//   for the draw calls of a frame that drew the pile: at 50,000, 1.06 GB
//   of it under 204,591 title draws and 3 x 270 MB under the nodes' fills,
//   frames and shadows, 52,000 each), 0.96 GB resident beyond the heap. The
//   open job itself holds little (its read's nodes and lines, some 35 MB at
//   50,000); with no frame drawing the pile it writes the 200,000-node
//   copy and ends within 2.0 s.
// Then the items inside a node drawn for its edges judged by what they
// draw rather than by their box grown by a reach of ink: a title at rest
// draws only within its rectangle (its cut, rounded out to whole pixels) and
// its background, and a fill's rounded corners are taken as they are built
// (quadratic curves on the sharp corner), so the titles of a pile's nodes of
// one height, under the fills of the nodes drawn after them, are left out
// and ask for no picture (one run each, interleaved, load 33-60 on 8 cores):
//   2,000 stacked   final picture 15.4 -> 5.8 s (Night 16.4 -> 6.1 s);
//                   texture uploads 249 -> 106; peak RSS 251 ->
//                   219 MiB
//   20,000 stacked  before, the bench settled at 14.8 s on a picture whose
//                   top edge showed the title pictures' strip (which runs for
//                   minutes: 2,559 pictures); after, 9.9 s with no strip;
//                   peak RSS 1,158 -> 920 MiB
//   50,000 stacked  final picture 27.5 -> 21.5 s, both on the pictures'
//                   strip still stepping (at 2 % and 56 %); peak RSS 2,661
//                   -> 1,995 MiB
//   final pictures of the 2,000-node pile, Day and Night, byte for byte the
//   same; of the 20,000-node pile the same but the strip. The titles still
//   drawn are those whose node's end shows past every fill drawn after it
//   (81 at 2,000), and those under one fill of a colour schema's alpha of
//   254 only: once the covers kept are full, such a fill is not taken in
//   over the covers that let nothing through, so the widest nodes at the
//   pile's end count as seen through. Left: the eleven frames of the fills' fade-in after the
//   first map frame each draw the pile's nodes whose ends lie in the top's
//   rounded end (250-400 ms of main thread and 3 s of process CPU each at
//   20,000, 6.5 of the 9.9 s).
// The resident size at the end also comes after the allocator gave its
// free pages back (rss_trimmed_MiB), and what lies beyond the heap is read
// after that too: it was read after the map was cleared with the map's
// freed pages still resident (332 MiB "beyond the heap" at 50,000 nodes,
// 116 once they go back, against 101.6 for the home screen).
// Then a panel of a few children keeping no culling index (a title box
// held one: 432 B and five vectors, ~860 B a node), the tables of tick
// requests a map's first passes grew to given back once the requests are
// few, and the read-time sets of a node's lines dropped once the lines are
// placed (three runs before, five after, load 18-43 on 8 cores):
//   50,000 nodes  peak RSS 405-406 -> 351-355 MiB, at the end 405-406 ->
//                 350-355; heap 292.1-292.5 -> 222.8-237.1 MiB (how many
//                 of the grown tables a last pass gave back varies from
//                 run to run); the map's share (freed by a clear) 205.0 ->
//                 151.6 MiB, 4,299 -> 3,179 B a node; the heap a cleared
//                 map leaves 79.4-79.8 -> 63.6-77.8 MiB
//   10,000 nodes  RSS 198-201 -> 187-192 MiB
//   final pictures of the home screen and the 1,000- and 10,000-node maps,
//   Day and Night, byte for byte the same.
// Then margins kept once per process and named by a byte of the control
// (every title box made a 256-byte side record only to hold its margins,
// the same four numbers in each; three runs each, interleaved, load 7-13):
//   50,000 nodes  peak RSS 350.8-350.9 -> 336.9-338.1 MiB; heap 233.0 ->
//                 220.1 MiB; the map's share 151.6 -> 138.6 MiB, 3,179 ->
//                 2,907 B a node; beyond the heap 113-114 MiB either way
//   10,000 nodes  peak RSS 198.1-198.6 -> 195.7-195.8 MiB (one run each)
//   final pictures as before, byte for byte (cmp). What is left at 50,000
//   nodes, B a node as allocated: the node 704, title box 448 and its text
//   content 440 (from the small-block pool, 58 MiB of slabs, 57.8 of it in
//   blocks handed out), the title's text arrays ~300, the line 384 and its
//   index ~80, the content item 240, the title box's layout record 128;
//   the heap of the home screen 20 MiB, 54 MiB more that a cleared map
//   leaves, and 12-16 MiB more resident beyond the heap than at home.
// Then the frame after the last asset group loaded running the update
// before it draws the views. The views are laid out once as the loading
// ends, before their tick has fitted them to the screen; when that frame
// came under 8 ms after the last update (a coin toss after a long loading
// step) it drew them unfitted, at nothing, and the tab bar's indicator,
// drawn there at its unfitted place, glided to its tab over some forty
// frames of 19 ms: the home screen's 12 or 41 later frames. The frames are
// now kept in memory while the launch runs (writing each had slowed them
// to 90 ms, hiding the glide) and compared by colour alone (the last fade
// step changed only the back buffer's alpha). Five runs each, interleaved,
// at load 32-34 on 8 cores, min / median:
//   home screen   later frames 41 (every run) -> 11; final picture minus
//                 home frame 0.84-1.11 -> 0.37-0.39 s; final picture
//                 1.12 / 1.30 -> 0.60 / 0.80 s; at load 6-9, 0.95 / 0.98 ->
//                 0.52 / 0.54 s (final minus home frame 0.78-0.80 ->
//                 0.35-0.37 s: the first home draw, 50 ms with its glyph
//                 pages, then ten fade steps)
//   final pictures of the home screen, Day and Night, byte for byte the
//   same. What is left is the views' fade-in: 11 steps of 25, 30 ms apart.
// What draws the 10,000-node map after its first frame (traced at load
// 30-40, 5-10 such frames): the home view's background and the canvas's
// background still fading in, each step asking for a frame outside the
// overlay (they began with the home frame; the long first map frame holds
// only one of their steps, so under load three or four are left after it,
// on a quiet machine none); then the job's end, where the canvas's bars
// post their positions and the open's end arrives (one map draw for each
// update that delivers them). Delivering those over the layer alone does
// not help: both handlers ask for a layout, and the tick marks everything
// for any layout it runs, so the map is drawn one update later instead.
// The navigation bar's slide starts at the job's end: the editor's frame
// step does nothing while it loads.
// Then a rounded node of the pile on one side of a cover's corner, moved
// inward along it with the same or rounder corners, is left out as one on
// the very corner is (one run each, interleaved, Day, load 0.2-0.6):
//   2,000 stacked   final picture 5.5 -> 3.3 s; peak RSS 216 -> 188 MiB
//   20,000 stacked  final picture 76.1 -> 16.0 s; later frames' main
//                   thread 4.5 -> 1.3 s; peak RSS 914 -> 381 MiB
//   final pictures, Day: 88 pixels at 2,000 differ by 1 level, 146 at
//   20,000 by up to 6, all on the pile's outline (a left-out node's shadow
//   there, as on the very corner). Left: a fill of a colour schema's alpha
//   of 254 is still not taken in over a full list of opaque covers; making
//   room for it (an opaque cover within another goes) gives 2.8 s / 167 MiB
//   and 4.5 s / 323 MiB, but changes the 2,000-node pile's outline by up
//   to 50 levels (125 pixels of its shadow's fringe).
// Then room for 64 covers instead of 16: a pile of many widths met more
// fills than the list held before its widest, and the nodes under those
// were drawn in every frame (one run each, interleaved, Day, load 10-16;
// the first map frame's main thread / its draw):
//   2,000 stacked    final picture 3.5 -> 1.5 s; peak RSS 179 -> 161 MiB
//   20,000 stacked   first map frame 1.31 -> 1.09 s (549 / 218 -> 398 /
//                    86 ms); final picture 16.3 -> 3.8 s; peak RSS 358 ->
//                    249 MiB (at the first map frame 309 -> 236)
//   50,000 stacked   first map frame 2.96 -> 2.37 s (1,291 / 404 -> 1,032 /
//                    126 ms); editor free 5.5 -> 3.0 s; final picture 41.5
//                    -> 6.5 s; peak RSS 737 -> 380 MiB (533 -> 368)
//   200,000 stacked  children drawn a frame 7,919 -> 680; first map frame
//                    15.6 -> 9.1 s (8,049 / 1,943 -> 4,028 / 375 ms);
//                    editor free 22.7 -> 11.6 s; final picture: none within
//                    25 s, RSS 2,441 MiB and rising -> 20.4 s, peak 1,085 MiB
//                    (at the first map frame 1,344 -> 1,032); again, one
//                    after the other at load 8-12: first map frame 9.8 ->
//                    8.8 s (4,896 / 1,425 -> 4,340 / 406 ms), editor free
//                    13.5 -> 10.6 s, final picture none within 30 s (peak
//                    2,705 MiB) -> 17.6 s (peak 1,086; 1,625 -> 1,041 at the
//                    first map frame). Left at 200,000: the open job's read
//                    (the tree at 4.4 s), the first map frame's update
//                    (3.5-3.9 s: every node's first build, as in any map)
//   final pictures of the 1,000- and 10,000-node maps, Day and Night, byte
//   for byte the same; of the piles, 85 pixels at 2,000 (up to 67 levels),
//   86 at 20,000 (up to 30) and 77 at 50,000 (up to 8) differ, all on the
//   pile's outline (the outer fringe of the shadows at its rounded ends):
//   fewer nodes drawn at one place blend fewer shadows there. Against the
//   pile drawn whole (no occlusion) both pictures differ alike (4,420 and
//   4,495 pixels at 2,000).
// The home screen's start, step by step (one launch traced with marks at
// each step at load 7-12 on 8 cores; milliseconds from the process's start,
// main-thread CPU in brackets): the executable loaded and linked 17 [17];
// the window library to 45-80 [14: 11 of them the input method reading the
// input method's Compose table; the rest of the wall time waits on the X
// server]; the window and its OpenGL context to 145-170 [80-90: the
// software driver and LLVM loaded and relocated, ~40, and the window
// library's pick among the server's frame-buffer configurations, ~25, a
// driver call per attribute per configuration]; settings, shaders (from
// the program's cache), the application's start and the home screen's
// controls 13 [13]; the loading screen's first draw 19 [19: the first draw
// of each kind of sprite, backdrop 7 and progress track 4 of it in LLVM
// building the driver's state functions, the icon's picture decoded 5] and
// its swap 8-11; the frame that loads the asset groups 2; the home
// screen's first frame 10 [8: 9 glyph pages, 20 textures]; then the views'
// fade-in, 10 steps 30 ms apart from that frame's clock. All but some 40 ms
// of the main thread's work up to the home screen is the window system's
// and the driver's.
// Two faults of this benchmark put the home screen's final picture some
// 45 ms later than the program shows it: each frame was read back after
// the loop's wait for the next, delaying that frame by the read-back
// (~4 ms, so a fade step came every 33-34 ms instead of 30-32), and the
// measured launch found a shader cache filled by a first launch only,
// which had not drawn all a later launch draws (the home screen's first
// frame compiled shaders for 37 ms: 45 ms against 8). Now the read-back
// runs right after the swap (Main_SetAfterSwapHook) and a second launch
// fills the cache first. The same program, before -> after (five runs
// each, interleaved, load 8-12 on 8 cores, min / median):
//   final picture minus the home screen's step 0.363 / 0.378 ->
//   0.330 / 0.334 s; home screen's first frame 44-79 -> 7-9 ms of main
//   thread; final picture 0.542 / 0.587 -> 0.539 / 0.652 s (the home
//   screen's step itself spread 0.18-0.32 -> 0.21-0.81 s at this load);
//   final pictures, Day and Night, byte for byte the same; resident at the
//   end 121.5-121.8 -> 118.0-118.4 MiB, peak 127.9-128.0 -> 124.9-125.3
//   (three runs each: the shaders no longer compiled leave 3.4 MiB of
//   LLVM's code untouched; the peak is the start-up's heap, given back
//   once the home screen has drawn).
// Tried, not kept: a frame asked for sooner than the fast pace's next
// (16 ms) drawn at its time. The fade steps then came 30 ms apart instead
// of 32 in the 200 ms the loading frames keep the pace fast (final picture
// 20-30 ms sooner), but the views' fade-in took twice the frames: the
// panels' backgrounds count their fade from the panel's making, at the
// loading's end, the other sprites from the home screen's first frame,
// 8-10 ms apart, and the 16 ms grid had drawn both in one frame.
// The home screen's memory at rest (smaps of one launch, 118-121 MiB
// resident): the driver 61 MiB (LLVM's code 45.8, shared with any process
// mapping it, and its relocated data 8.1; the driver's own 7.1), the heap
// 20, the executable 10, the window's shared picture 3.7, the other
// libraries ~15.
// Then the two fades under the map ended where they show nowhere or would
// only step over the finished map: the canvas's background, left short by
// a job quicker than its fade (it steps only in drawn frames, and the
// job's last step draws none), ends as the map first shows; the view's
// background, under an editor whose canvas fills it with one opaque
// colour, ends there at once. Traced, these were every map draw after the
// first map frame but the one at the job's end, whose marks (the read
// map's hold let go, the bars' positions, the open's end, the editor's
// layout) come in the same update. Interleaved runs, Day, load 7-16 on 8
// cores (min-max):
//   10,000 nodes  map draws after the first map frame 1-8 -> 1; their
//                 main-thread CPU 40-151 -> 29-50 ms
//   1,000 nodes   map draws after the first map frame 7-18 -> 1; their
//                 main-thread CPU 31-50 -> 19-22 ms
//   the frames after the first map frame stay 24 (the navigation bar's
//   slide, from the job's end); final pictures of the home screen and the
//   1,000- and 10,000-node maps, Day and Night, byte for byte the same.
// Then the driver's code for the map's first frame built while the map is
// read: under the software driver ~85 ms of that frame's draw (10,000
// nodes) was the driver compiling its code for the far view's flat batch
// and for the window copy's blits, on first use; a warm-up asked for by the
// frames that draw the editor while it loads now draws both (a few pixels,
// into the window, cleared by the next frame) at a tick's start, outside
// the application lock the open job takes node by node (inside it, the job
// waited ~100 ms). And the frame counters' thread check no longer asks the
// kernel for the thread's id each time (a system call a node and more).
// Five runs each, interleaved, at load 6-10 on 8 cores, min / median:
//   10,000 nodes  first map frame's main thread 262 / 291 -> 146 / 161 ms
//                 (update 144 / 169 -> 120 / 134, draw 114 / 124 -> 25 /
//                 27); tree handed to the first map frame drawn 0.29 / 0.36
//                 -> 0.16 / 0.18 s; the open job 0.24 / 0.26 -> 0.25 /
//                 0.26 s (the start to the job moved with the load only)
//   50,000 nodes  (five each, load 3-6) the first map frame's main thread
//                 1,008 / 1,078 -> 824 / 886 ms, its draw 178 / 179 -> 89 /
//                 92 ms; tree handed to the first map frame drawn 1.10 /
//                 1.19 -> 0.83 / 0.90 s; first map frame 2.49 / 2.59 ->
//                 2.31 / 2.34 s; the open job 1.07-1.55 s both
//   final pictures of the home screen and the 1,000- and 10,000-node maps,
//   Day and Night, byte for byte the same.
// Then a node's inside items judged by covers of their own, where an
// opaque fill within another makes room for a wider one of a colour
// schema's alpha (so a pile's titles under its wider ends are left out and
// ask for no picture), and a pile's node under such a wider fill left out
// once 255 nodes of its outline, each at least as wide, were drawn over it
// (one run each, main and after interleaved, load 6-16):
//   2,000 stacked   final picture 4.1 / 5.3 -> 3.1 / 1.9 s (Day / Night);
//                   titles drawn in a settled frame 49 -> 14
//   20,000 stacked  final picture 16.2 / 16.7 -> 5.1 / 4.7 s; titles drawn
//                   182 -> 20, title pictures made ~190 -> ~20
//   200,000 stacked main: the fade's frames 0.8-1.3 s of main thread and
//                   9-10 s of the process each, 2 s apart, then pictures
//                   of titles still made at 146 s (not settled); after:
//                   first map frame 9.6 s, editor free 11.8 s, final
//                   picture 15.2 s, the fade's frames 0.23-0.37 s of main
//                   thread and 1.2-1.4 s of the process each, 0.35-0.45 s
//                   apart; peak RSS 1,149 MiB (goal: under 10 s and 1 GB:
//                   missed, the first map frame alone is at 9.6 s)
//   final pictures of the 2,000- and 20,000-node piles and of the 1,000-
//   and 10,000-node trees, Day and Night, byte for byte those of main.
//   Fewer layers (64) change the 2,000-node pile's left end by 6 levels.
// Then the home screen's peak memory, 7 MiB above its resident size at
// rest: at the peak (the loading's last frame) 4.4 MiB of the start-up
// heap's fill that start-up never took (24 MiB filled; the heap reached
// 19.4-20.3 MiB by the home screen) and 3.8 MiB of the embedded assets'
// pages the start had read (every image's header, the fonts' tables, the
// language table), both let go only once the home screen had drawn. The
// fill is now 20 MiB, and the pages read go once the application has
// started (those read again come back). Five runs each, interleaved, load
// 13-26 on 8 cores:
//   home screen   peak RSS 124.8-125.4 -> 118.1-118.7 MiB (resident at the
//                 end 118.0-118.2 -> 117.9-118.2); the home frame's main
//                 thread 17.9-19.2 -> 16.4-19.5 ms
//   final pictures, Day and Night, byte for byte the same. The main
//   thread's page faults to the home screen (two launches each, fill of 20,
//   22 and 24 MiB): 5,232-5,251, 5,249-5,250 and 5,235-5,273, peak 118.4,
//   120.4-120.7 and 122.6 MiB. bench_home_screen's start, made inside the
//   benchmark's own process, reaches some 1.2 MiB further: there the main
//   thread takes ~300 more faults with 20 MiB (4,060-4,111 -> 4,372-4,410);
//   letting go of the read pages alone takes none.
// Tried for the home screen's final picture, not kept (one launch traced
// with marks, then five interleaved pairs):
//   the driver's libraries (the GL dispatch library, then Mesa's DRI driver
//   with its LLVM, by the flags their own openers use) opened on a thread
//   started with the process, so that the context finds them loaded. The
//   window's making fell from 80 to 53 ms, but the dynamic loader holds
//   one lock through a whole open: the main thread waited 43 ms for it, at
//   the window library's first open of its own (or, with the thread
//   started before the start-up work's, before the window library began),
//   and reached the window 8 ms later than without. Five pairs at load
//   3-7: final picture 0.484 / 0.569 -> 0.492 / 0.538 s (min / median: no
//   gain beyond the spread), peak RSS +0.5 MiB. Only the window library's
//   own opens done before the driver's would let the two overlap, and
//   those are inside its initialisation.
//   The fade's frames drawn at the time a step asks for (not on the active
//   pace's 16 ms grid), steps a few milliseconds out of step folded into
//   the frames of the fade that ends last: that fade's steps 30 ms apart
//   (its last step 330-336 ms after it began, against 345-352), but the
//   final picture minus the home step unchanged within the spread at load
//   15-38 (0.329-0.350 -> 0.340-0.355 s), one more frame.
// What ends last on the home screen: fades, 25 of alpha each 30 ms from
// the moment each sprite is made. The controls made at the start (before
// the frame clock runs) take their first step in the home screen's first
// frame; the library list's back shape is made when the list is first laid
// out, in the loading's last frame, 7-12 ms before the home screen's first
// frame, and the last sprite step is its eleventh, 330 ms after that at the
// soonest (345-352 on the 16 ms grid). Under load that grid sometimes puts
// the two fades in separate frames (21 frames after the home step instead
// of 12, before and after the change above).
// The input method's Compose table (11 ms of the window library's start) is
// the user's locale's: the window library sets the character type from the
// environment when the program left it at "C" (under C.UTF-8 the table is
// en_US.UTF-8's), so a setlocale of our own would load the same table.
// Then the first map frame's per-node work cut where it was done for
// nothing (perf of the 50,000-node launch's main thread). Each line was
// placed three times in it: the canvas's passes over every child placed it
// once more after its own tick had built it, and once again in the settle
// loop's second tick, each time looking up both nodes, its key points and
// its entry in the line index (some 11 % of that frame's update); while a
// map just read settles those passes now leave alone a line that waits
// for its own tick or was placed whole since it and its nodes last changed
// (line updates 30,597 -> 10,199 at 10,000 nodes, paths built 10,199 either
// way). The line index made an entry for every line in that frame and
// scanned the canvas when it was made (7-8 %): a line told before it has
// an entry now waits in a list and gets it at the first query (a press),
// and a compaction no longer looks for dead entries when no control was
// destroyed since the last. And every item read from a file made a drop
// shadow (a path sprite, ~250 B) as it was read, which the first update of
// a title inside its node dropped (1.6 % of the update, 12 MB made and
// freed at 50,000): the first update now makes the shadow the content asks
// for. Interleaved runs, Day, min / median (50,000: three each at load
// 17-22, then three of the first two changes alone at load 21-26; 10,000:
// five each at load 7-15):
//   50,000 nodes  the first map frame's update 611 / 631 -> 530 / 532 ms
//                 (602 / 622 -> 507 / 514); main thread to the map frame
//                 968 / 1,024 -> 891 / 900 ms; final picture 2.45 / 2.69 ->
//                 2.36 / 2.66 s (one launch's read stalled to 4.2 s); peak
//                 RSS 345.7-346.0 -> 330.1-341.4 MiB (at the map frame
//                 333.6-334.0 -> 318.7-326.6), heap at the end 217.4 ->
//                 213.6-213.7 MiB; Night, one pair: update 644 -> 538 ms
//   10,000 nodes  the update 109 / 115 -> 97 / 117 ms and final picture
//                 0.97 / 1.09 -> 1.00 / 1.16 s: within this load's spread
//   final pictures of the 1,000-, 10,000- and 50,000-node maps, Day and
//   Night, and of the 2,000 pictures map (Day), byte for byte the same.
//   What is left of that update at 50,000 (perf, after): the titles' update
//   ~43 % (their text layout about half of it, the rest each title box's
//   own panel work: content bounds, scroll bars, layout record, snapshot
//   drop), the lines' own build ~15 % (their index entry no longer in it),
//   the canvas's cull index ~9 % (built whole before the nodes are sized,
//   then refreshed for nearly every child after), the tick requests'
//   pass ~5 %, and the registry look-ups of the live-control table spread
//   over all of these (each a cache miss in a table of some 250,000 controls).
// Then what most nodes, lines and content items never use kept off them,
// in records made on first use (a node's rare buttons, callouts, held
// line and shape sprites; a line's sprites and placed middle points; an
// item's outline and unread content), a node's notes held only when set,
// its margins shared and its flags packed, and what every laid-out panel
// writes kept in the panel, so that a title box at rest makes no layout
// record: node 704 -> 576, line 384 -> 336, content item 240 -> 224, title
// box 448 -> 504 B as allocated, the box's 128 B record gone (main and
// after interleaved, load 13-15; the pile one run each, main at load 40):
//   50,000 nodes    peak RSS 334.9 / 336.0 -> 322.5 / 322.7 MiB; heap
//                   217.4 -> 204.1 MiB; the map's share 138.6 -> 125.3 MiB,
//                   2,907 -> 2,627 B a node
//   200,000 stacked peak RSS 991.6 -> 960.7 MiB (904.6 at the first map
//                   frame, from 977.2); the map's share 556.5 -> 503.1 MiB,
//                   2,918 -> 2,638 B a node (goal under 1 GB, 953.7 MiB:
//                   still 7 MiB over)
// Then the open job's read file sent to disk from the moment it hands the
// tree over: the copy it makes after the first map frame (a second name
// for the file once its data is flushed) waited 0.25-0.28 s in that flush
// at 50,000 nodes (30 MB written while the frame was built, traced with
// strace), and now 1 ms. Also the canvas's cull index entering its children
// again in one walk once most of them changed (the first map frame sizes
// every node and line after the index was built: 40,409 notes at 10,000
// nodes, each child looked up and refreshed), and a pass of tick requests
// sorting them once instead of keeping tens of thousands in a heap.
// Interleaved runs, Day, load 4-23 on 8 cores, min / median (ten runs each
// at 50,000, fourteen to fifteen at 10,000):
//   50,000 nodes  editor free after the first map frame 0.33 / 0.44 ->
//                 0.10 / 0.15 s; the first map frame's update 758 / 942 ->
//                 554 / 936 ms (within this load's spread); final picture
//                 minus first map frame 0.52 / 0.57 -> 0.51 / 0.54 s
//   10,000 nodes  editor free after the first map frame 0.09 / 0.15 ->
//                 0.06 / 0.12 s; update 115 / 193 -> 111 / 194 ms
//   final pictures of the 10,000- and 50,000-node maps, Day and Night,
//   byte for byte the same. The final picture still comes some 0.5 s after
//   the first map frame: the navigation bar's slide (an eighth of the way a
//   frame), which the copy's flush had hidden.
// Then (17 December) a title box's layout pass measures its content once:
// the box that grows with its text resized its content and measured it
// (content bounds, scroll ranges, the resting bars' record, its screen
// rectangle) just before its panel's own pass measured it again, unchanged,
// for a box just read; the pass now makes that one measure (2 -> 1 a title
// in that frame). Seven interleaved runs each at 50,000 nodes, Day, load
// 2.6-7.2 on 8 cores (a shared machine; other builds ran), min / median:
// the first map frame's update 682 / 912 -> 595 / 909 ms, map_frame_s -
// tree_s 0.82 / 1.08 -> 0.74 / 1.09 s, main thread to the map frame 1,201 /
// 1,534 -> 1,082 / 1,527 ms: within this load's spread (perf, one run each:
// the panel's measuring in that frame 29 -> 16 samples of some 1,070). Final
// pictures of the 1,000-, 10,000- and 50,000-node maps and the pictures
// map, Day and Night, byte for byte the same. Left in each title's pass:
// its text layout (about half), and its screen rectangle worked out twice
// (once by the measure for the wheel of bars that rest and are never laid
// out, once by its own update), each a walk to the window with a liveness
// look-up per ancestor.
// Then (17 December) the memory of the 50,000-node launch, frame by frame
// (each frame's peak in its row). The resident size climbs with the read
// (to ~255 MiB at the tree), then with the first map frame's update (~280),
// and every frame that draws the whole map adds its draw on top: the far
// view's flat batch leaves the software driver ~11 MiB of binned triangles
// (8 of them the rectangles', some 245 B a triangle) until it renders, of
// which 5-7 MiB land outside the heap's free blocks. The peak is one of
// those frames: the first map frame, the job's end or a safety frame, each
// at the level of the moment plus that draw. The first launch of a run
// (its first with a map) also compiles the driver's code for the map's
// shaders: +6.5 MiB of heap that LLVM keeps and ~3 MiB of its code, the
// 306-317 MiB runs; the later launches find them in the shader cache.
// Two parts were not the map's: the read-back kept a whole frame (3.7 MiB,
// the benchmark's own) and the read left 3-5 MiB of free pages in its
// thread's heap and the main one, resident while the map stays open (the
// allocator's report: 22 thread heaps, the job's with 43,220 free blocks).
// Now the read-back hashes a band of rows at a time unless a picture is
// written, and the open job gives the free pages back once it has ended
// (malloc_trim, ~6 ms on the job's thread). Interleaved, load 5-15 on 8
// cores, three launches a run (the first one compiles), min / median of
// the second and third launches of three runs each:
//   50,000 nodes  peak RSS 296.5 / 297.6 -> 290.5 / 291.2 MiB (the first
//                 launches 306.9, 309.8, 307.5 -> 300.8, 300.8, 300.8); the
//                 read-back's change alone 293.1 / 294.1 (two runs); heap
//                 at the end 188.1 -> 184.6 MiB
//   10,000 nodes  peak RSS 167.2, 167.9 -> 163.8, 165.1 MiB (one run each;
//                 its first launch 177.5 -> 173.3)
//   home screen   peak RSS 118.4-119.0 -> 119.0-119.1 MiB (its peak is the
//                 start-up's, frame 0-1, before the read-back holds
//                 anything); heap 20.1 -> 16.6 MiB
//   final pictures of the 1,000-, 10,000- and 50,000-node maps and the
//   pictures map, Day and Night, byte for byte the same (cmp). Tried, not
//   kept: the flat batch drawn in parts with the driver told to render
//   between them (2,048-65,536 vertices a part): the heap's rise in that
//   draw 11 -> 4 MiB, but the peak within the runs' spread (289-294 MiB
//   either way); a glFinish after a large batch: the driver lets go of
//   that draw's ~9.5 MiB at once rather than when it reuses the scene
//   (heap at rest 184.4 -> 174.9 MiB, resident 290 -> 283-287), the peak
//   the same, the first map frame's draw some 20 ms longer.
// Then (17 December) the canvas's cull index, built whole for the first
// pass's bounds read (before the nodes just read are sized), lays out its
// grid and id table only at its first query or first change entered; the
// nodes sized right after make it stale (at an eighth of the children
// noted while the grid waits, not half), so that frame lays out one grid,
// after the sizes, where it laid out two. Perf of that frame at 50,000
// nodes: the index 9 % (two builds, each with its grid: 100,000 children,
// the grid's id table the costliest part), then the tick-request pass 10 %
// of its own (each request's control a cache miss, read once for its key
// and once for its tick: 20-30 ms), the lines' update 11 % (4 calls a line,
// one building its path; the others return early, some after a liveness
// look-up of each node), the titles 43 %.
// The index's time in the first map frame (uprobes on its builds and the
// grid, wall time, interleaved, load 4-14 on 8 cores, min / median):
//   50,000 nodes   71 / 87 ms (7 runs) -> 46 / 64 ms (10 runs, three with
//                  the fetch-ahead left out below, which leaves the index
//                  alone); the frame's
//                  update itself 534 / 890 -> 553 / 866 ms (15 runs each,
//                  load 4-13: its spread, bimodal from run to run, hides
//                  the 20 ms)
//   200,000 stacked (two runs each, load 5-11) 315, 307 -> 226, 208 ms;
//                  the tick-request pass 762, 1,035 -> 494, 513 ms (the
//                  lines it places are noted in the index; why it gained
//                  this much is not looked into); the update 2,839, 3,917
//                  -> 2,345, 2,785 ms
// Final pictures of the 1,000-, 10,000- and 50,000-node maps and the
// pictures map, Day and Night, byte for byte the same. Tried and left out:
// fetching the requests' controls ahead in the tick-request pass (its
// keying 20-32 -> 25-32 ms: no gain).
// Then (17 December) that frame's per-control bookkeeping, counted with
// callgrind (10,000 nodes, collecting in the updates only; the numbers are
// the first map frame's update): the live-control table was searched
// 337,000 times, some 34 times a node (225,000 by the liveness check,
// 50,000 by unremembered checks, 52,000 by the owners' checks a child's
// geometry change and tick request make, 10,000 serials). The checks
// remembered 16 controls a thread: a node's title box, text, text content
// and line, checked again and again as each walks up to the canvas
// (826,000 liveness checks, 491,000 of them the 110,000 screen rectangles'
// ancestors; 248,000 owners' checks), evicted each other and the
// ancestors every walk meets. Now 256 slots a thread, each with the count
// it holds for (a destruction forgets them all without a pass); a check
// found remembered returns before the look-up's lock is set up; a title
// box's update finds its own index in its node without the registry
// (20,000 look-ups); and a tick-request pass whose requests fill a
// quarter or more of the children's span lays them at their indexes
// instead of sorting them (30,400 requests, 3.3 M instructions). The
// frame's instructions 458.0 -> 446.2 M; table searches 337,000 ->
// 209,000 (158,000 in another run: which controls share a slot follows
// their addresses); the liveness check with what it calls 37.2 -> 32.0 M,
// the screen rectangles 52.5 -> 47.8 M. At 50,000 nodes, eight launches
// each, interleaved, load 4-12 on 8 cores, min / median: the frame's
// update 711 / 863 -> 501 / 715 ms, tree handed to the first map frame
// drawn 0.88 / 1.06 -> 0.63 / 0.95 s (bimodal from run to run, as above:
// six launches each, before the remembered check's early return, gave
// 674 / 798 -> 516 / 810 ms); 200,000 stacked (two launches each, load
// 8-10) 3,655, 2,798 -> 3,050, 3,217 ms, within that spread. Final
// pictures of the 10,000- and 50,000-node maps, Day and Night, byte for
// byte the same (cmp). What is left of the bookkeeping at
// 10,000 nodes: each title box updated twice (its text laid out, then
// moved by its node's content layout, which updates it again: 55 M, 12 %
// of the frame, every one of its controls' screen rectangles walked up to
// the view again); a remembered check still some 25 instructions, 827,000
// of them; each text panel's walk up for a resizing view (100,000 checks).
// Looked at, left: the editor's hooks copied whole (fourteen atomics) to
// call one, 131,000 times (3.9 M).
// Then (17 December) where the 50,000-node launch's peak stands, with the
// driver's shader cache kept between runs (TARLEN_BENCH_CACHE_HOME, so every
// launch is a later one), load 1.2-8 on 8 cores: peak RSS 290.2-292.6 MiB
// (min / median of five 290.2 / 290.6), the resident size at the end
// 290.0-290.6: the peak is the settled size, give or take one full-map
// draw, not a spike of one frame. Each full-map draw's flat batch is
// 132,078 vertices (1.5 MiB; its arrays' capacity 2.1); its draw calls grew
// the driver's heap by 10.9-11.4 MiB (binned primitives; one launch, its
// shaders compiled), the resident size before such a draw 287 MiB at the
// first map frame and 291-293 at the later ones. The live heap at the
// end, by where it was made (heaptrack, the launch stopped before the
// clear; 185.4 MiB): the small-block pool 62.9 (title boxes 25.6, their
// content 22.1, the titles' glyph placements 6.9), nodes 27.6, the driver
// 23.3 (the last full-map draw's bins 8.1 of it, the window's copy texture
// 3.8), lines 16.7, content items 11.2, line paths 7.3, the live table
// 4.2, the titles' text as read 4.1, the canvas's cull index 6.3, the read's
// attach and link of nodes 4.4 (143,790 blocks of ~32 B), the curve weight
// tables 1.8, the canvas's child list 1.6, the far view's arrays kept for
// the next pass 2.2, the culled pass's lists 1.7 (the drawn set, its spare
// and the candidates). Tried, not kept (interleaved, the same load):
//   the flat batch's draw calls in parts of 16,384 vertices with the driver
//   told to render after each (glFlush): peak min / median 290.2 / 290.4
//   (three runs) against 290.6 / 292.1 (three runs between them), the heap
//   at the end 183.2-184.4 against 184.6 (what the driver holds of the
//   flushed parts was not looked into);
//   those parts and a glFinish after the batch: peak 291.8, 293.5; the
//   glFinish alone: 290.4, 293.1 (heap at the end 175.0, resident 285.2-
//   290.6): the driver's freed bins stay resident in the heap and the next
//   full-map draw fills them again.
// The far view's arrays let go once their vertices were in the vertex
// buffer (the next pass reserving what the last gathered) was built and
// not kept: peak 289.9 / 290.9 -> 288.6 / 288.7 MiB, heap at the end ~2 MiB
// less (four runs each, interleaved), but each far frame then faults some
// 380 fresh pages in again (~4 us a page here: ~1.5 ms of a 45 ms draw,
// the later frames' draw median 44.0 -> 45.6 ms). The culled pass's lists
// given back after a large pass: heap 0.8 MiB less, the peak no lower.
// Under 250 MiB needs some 40 MiB of the settled size: the title boxes and
// their content (48 MiB, ~1,000 B a node) are where it is.
// Then (17 December) each title box updated once in the first map frame.
// A node read from a file had its items updated first (each title's text
// laid out, its box and item grown to it), then its content laid out,
// which moved each title (a node's inset follows its size, and its size
// the title's): the moved box was updated again at once, its text box,
// text and every screen rectangle walked up to the view a second time.
// Now the title's text is laid out and its box fitted first, the content
// laid out on those sizes, and each item updated once where it stays.
// callgrind, 10,000 nodes, the first map frame's update (--toggle-collect
// and --dump-after on the application's update): 446.8 -> 400.5 M
// instructions (-10.4 %); title box updates 20,000 -> 10,000, text box
// updates 20,000 -> 10,000, controls' animation steps 90,252 -> 60,246,
// screen rectangles computed 47.8 -> 29.3 M; the text layout itself
// 172.6 -> 172.5 M (once a title either way). At 50,000 nodes, ten
// launches each in two interleaved rounds, load 8.6-15.2 on 8 cores, min /
// median: main_ms_to_map_frame 986 / 1,347 -> 1,091 / 1,336 ms,
// map_frame_s 3.40 / 4.08 -> 3.18 / 3.69 s, that frame's update (its row's
// update column, one round) 501 / 743 -> 660 / 765 ms: within this
// machine's spread, the instruction count is the firm figure. Final
// pictures of tree 10,000 and 50,000, stacked 2,000 and pictures 2,000,
// Day and Night, byte for byte the same. Left: each node's content is
// laid out again by its tick in the same frame (its title's update finds
// it moved from where its item was made), moving nothing (8.0 M): the
// node's build between the two (its shape, buttons) may change what that
// layout reads, so it was not skipped.
// The read's attach and link of nodes (4.4 MiB above) were the four small
// maps of each parent (~10,000, 3 to 7 sub-nodes), each growth a new block
// (144,000 allocations): sized exactly, 40,000 allocations holding 3.5 MiB;
// heap at the end 191.1-191.2 -> 189.8-190.3, peak min / median 298.4 /
// 298.7 -> 297.5 / 297.9 (five each, interleaved, load 7-12). Tried, not
// kept: the content items from the small-block pool (224 bytes, not
// malloc's 240): heap 1.4 MiB less, the peak 1.5 MiB more (300.0 / 300.1
// against 298.2 / 298.7). The driver's heap at the end is 12.8 or 23.3 MiB
// from launch to launch (the full-map draw's 7 MiB of bins held or not):
// the heap at the end reads 181 or 191 MiB with the same build.
// TARLEN_BENCH_LAUNCH_SHOT names a PNG file for the final picture,
// TARLEN_BENCH_LAUNCH_FIRST_SHOT one for the first map frame;
// TARLEN_BENCH_LAUNCH_SHOTS a folder for every frame that changed the
// picture (frameN.png, N its row in the table);
// TARLEN_BENCH_LAUNCH_SKIN (Day or Night) the skin of every launch;
// TARLEN_BENCH_LAUNCH_MALLOC_INFO names a file for the allocator's report
// (malloc_info: each thread's heap, its free blocks) at the end, before
// the free pages go back;
// TARLEN_BENCH_LAUNCH_IDLE=0 leaves out the idle loop,
// TARLEN_BENCH_LAUNCH_PIXELS=0 the read-back, TARLEN_BENCH_LAUNCH_FRAMES=0
// the frame table.
// And what the loop costs with a map of six nodes launched and settled in
// this process, before and after the save that Ctrl+S starts (with its
// preview render): CPU time of this process per second of wall clock, in
// percent of one core, and drawn frames per second, over eight quiet
// seconds each, as the idle loop of bench_startup measures them. Needs a display; see BenchProgram.h.
#include <GLFW/glfw3.h>

#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchMaps.h"
#include "BenchProgram.h"
#include "foundation/RAppLock.h"
#include "foundation/RFramePhases.h"
#include "library/RGUIFileListManager.h"
#include "render/RFrameDamage.h"
#include "render/RFrameHeap.h"
#include "render/RGLHeaders.h"
#include "render/RPngWriter.h"
#include "render/RSpritePathAdvance.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

extern char** environ;

namespace {

using bench_program::IdleFigures;
using bench_program::MeasureIdleLoop;
using bench_program::Seconds;

enum class Kind { kTree, kStacked, kLongTitle, kLongWord, kPictures, kHome };

// When the open job began reading Content.xml (the archive extracted and
// the header read) and when it had read every element, before the nodes
// are placed: the split of job_start_s .. tree_s.
std::atomic<double> gContentStartAt{0}, gContentReadAt{0};
void NoteOpenJobStage(OpenJobStage stage) {
  if (stage == OpenJobStage::kBeforeContent && gContentStartAt.load() == 0)
    gContentStartAt.store(Seconds(CLOCK_MONOTONIC));
  if (stage == OpenJobStage::kBeforeHandOver && gContentReadAt.load() == 0)
    gContentReadAt.store(Seconds(CLOCK_MONOTONIC));
}

bool MakeMapInChild(Kind kind, int count, const std::string& path);

// The map file of the kind and size, written once into the private home by
// the program started in a process of its own, as a user's map is saved:
// its sizes are those the program gives its nodes on this display.
std::string MapFile(Kind kind, int count) {
  static auto& files = *new std::map<std::pair<Kind, int>, std::string>();
  auto& file = files[{kind, count}];
  if (!file.empty()) return file;
  const std::string folder = std::string(std::getenv("HOME")) + "/Maps";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Launch_" + std::to_string(int(kind)) + "_" +
                           std::to_string(count) + ".nodl";
  if (!MakeMapInChild(kind, count, path)) return {};
  file = path;
  return file;
}

// In the started program: builds the map and saves it at path.
bool WriteMap(Kind kind, int count, const std::string& path) {
  {
    BenchMaps::Map map;
    switch (kind) {
      case Kind::kTree:
        BenchMaps::Build(map, count);
        BenchMaps::LayOut(map);
        break;
      case Kind::kStacked: BenchMaps::BuildStacked(map, count); break;
      case Kind::kLongTitle: BenchMaps::BuildLongTitle(map, size_t(count), false); break;
      case Kind::kLongWord: BenchMaps::BuildLongTitle(map, size_t(count), true); break;
      case Kind::kPictures:
        if (!BenchMaps::BuildWithPictures(map, count, RStringUtils::ToUTF16(path))) return false;
        BenchMaps::LayOut(map);
        break;
      case Kind::kHome: return false;
    }
    if (!BenchMaps::SaveNodl(map.editor, RStringUtils::ToUTF16(path))) return false;
    map.editor->ClearDocument(false);
    BenchMaps::DrainDeletions();
  }
  BenchMaps::DrainDeletions();
  return true;
}

// ---------------------------------------------------------------------------
// The launched process.

// VmHWM (peak) or VmRSS (now) of the process, in MiB.
double RssMiB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, field, n) == 0) kb = std::atof(line + n + 1);
  }
  std::fclose(f);
  return kb / 1024.0;
}

// The peak resident size since the last call, in MiB: VmHWM read, then set
// back to the resident size now (a "5" in clear_refs), so that each
// iteration of the loop tells its own peak and the launch's peak is the
// largest of them. Where the system does not take the reset, VmHWM as it
// is (the launch's peak so far).
double TakePeakMiB() {
  const double peak = RssMiB("VmHWM:");
  static const bool resettable = [] {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
  }();
  if (resettable) {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
  }
  return peak;
}

double HeapMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

// Every node of the editor's map laid out, with no relayout asked for.
bool IsLaidOut(const RGUIVevoMapEditor* editor, size_t& nodes) {
  if (editor->bRelayoutRequested) return false;
  std::vector<const RGUIVevoMapNode*> stack(editor->topLevelNodes.begin(),
                                            editor->topLevelNodes.end());
  nodes = 0;
  while (!stack.empty()) {
    const RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    ++nodes;
    if (node->bNeedsLayout) return false;
    for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
  }
  return nodes > 0;
}

template <typename Visit>
void ForEachNode(RGUIVevoMapEditor* editor, Visit visit) {
  std::vector<RGUIVevoMapNode*> stack(editor->topLevelNodes.begin(), editor->topLevelNodes.end());
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    visit(node);
    for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
  }
}

// The last picture read back, top row last.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint64_t> pixels;
};
Picture& LastPicture() {
  static Picture picture;
  return picture;
}

// Writes a picture read back as a PNG file (opaque, top row first).
void WritePicture(const std::string& path, const Picture& p = LastPicture()) {
  if (p.width <= 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(p.pixels.data());
  std::vector<uint8_t> rows(static_cast<size_t>(p.width) * p.height * 4);
  const size_t stride = static_cast<size_t>(p.width) * 4;
  for (int y = 0; y < p.height; ++y)
    std::copy_n(bytes + (p.height - 1 - y) * stride, stride, rows.data() + y * stride);
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  WritePngFile(RStringUtils::ToUTF16(path), p.width, p.height, 4, rows.data(), 0);
}

// Whether a picture is written (a shot of the first map frame, the final
// one or every changed frame): only then is a whole frame kept.
bool KeepsPictures() {
  static const bool keeps = [] {
    for (const char* name : {"TARLEN_BENCH_LAUNCH_SHOT", "TARLEN_BENCH_LAUNCH_FIRST_SHOT",
                             "TARLEN_BENCH_LAUNCH_SHOTS"}) {
      if (const char* value = std::getenv(name); value && *value) return true;
    }
    return false;
  }();
  return keeps;
}

// A hash of the picture just drawn (the back buffer, which the swap copies
// and keeps); 0 when it cannot be read. Without a picture to write, the
// frame is read a band of rows at a time: a whole frame kept for the hash
// alone (3.7 MiB at 1200 x 800) counted in the launch's memory as if the
// program held it.
uint64_t ScreenHash() {
  GLFWwindow* window = GetMainWindow();
  if (!window) return 0;
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  if (width <= 0 || height <= 0) return 0;
  static const bool front = [] {
    const char* v = std::getenv("TARLEN_BENCH_LAUNCH_FRONT");
    return v && *v == '1';
  }();
  const bool whole = KeepsPictures();
  // An even number of rows a band, so that no word of two pixels spans
  // two bands (the last band's odd pixel, if any, pairs with a zero, as a
  // whole frame's does).
  constexpr int kBandRows = 32;
  const int band = whole ? height : kBandRows;
  Picture& picture = LastPicture();
  static std::vector<uint64_t> bandPixels;
  std::vector<uint64_t>& pixels = whole ? picture.pixels : bandPixels;
  if (whole) {
    picture.width = width;
    picture.height = height;
  }
  const size_t bandWords = (static_cast<size_t>(width) * band + 1) / 2;
  if (pixels.size() != bandWords) pixels.assign(bandWords, 0);
  glReadBuffer(front ? GL_FRONT : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The window shows colour only: a frame that changes nothing but the back
  // buffer's alpha (a sprite's last fade step over an opaque one) changes
  // nothing on screen.
  constexpr uint64_t kColour = 0x00FFFFFF00FFFFFFull;
  uint64_t hash = 1469598103934665603ull;
  bool read = true;
  for (int y = 0; y < height && read; y += band) {
    const int rows = std::min(band, height - y);
    const size_t words = (static_cast<size_t>(width) * rows + 1) / 2;
    // An odd last pixel's partner is zero, not the band before's.
    pixels[words - 1] = 0;
    glReadPixels(0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    read = glGetError() == GL_NO_ERROR;
    for (size_t i = 0; i < words; ++i) hash = (hash ^ (pixels[i] & kColour)) * 1099511628211ull;
  }
  glReadBuffer(GL_BACK);
  if (!read) return 0;
  return hash | 1;
}

// The picture of each frame the loop swaps, read back before the loop
// waits for the next frame (Main_SetAfterSwapHook): read after the wait, it
// delayed that frame by the read-back's time, and each step of a timed fade
// with it (some 4 ms a step, 40 ms over the home screen's fade-in). What the
// read-back cost, in wall time and CPU, is left out of the frame's figures.
struct SwapReadBack {
  int serial = 0;
  uint64_t hash = 0;
  int64_t drawTime = 0;  // of the frame read
  double wall = 0;
  double mainCpu = 0;
  double processCpu = 0;
};

SwapReadBack& LastReadBack() {
  static SwapReadBack readBack;
  return readBack;
}

void ReadBackAfterSwap() {
  SwapReadBack& r = LastReadBack();
  const double wall = Seconds(CLOCK_MONOTONIC);
  const double main = Seconds(CLOCK_THREAD_CPUTIME_ID);
  const double process = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  r.hash = ScreenHash();
  r.drawTime = Main_GetLastDrawTime();
  r.wall = Seconds(CLOCK_MONOTONIC) - wall;
  r.mainCpu = Seconds(CLOCK_THREAD_CPUTIME_ID) - main;
  r.processCpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - process;
  ++r.serial;
}

struct Frame {
  double t = 0;
  double mainMs = 0;
  double processMs = 0;
  bool marked = false;
  uint64_t hash = 0;
  bool timedCopy = false;  // a copy of the map was being written on a job
  float zoom = 0;          // the canvas's
  int moving = 0;          // nodes on their way to a place or a size
  double peakMiB = 0;      // the resident size's peak since the last frame
  RFramePhases::Slot phases[RFramePhases::kPhaseCount];
};

// What a frame did, in a row of the table: the phases worth a column.
constexpr RFramePhases::Phase kColumns[] = {
    RFramePhases::kUpdate,       RFramePhases::kDraw,        RFramePhases::kUploads,
    RFramePhases::kMapLayout,    RFramePhases::kMapCanvasTick, RFramePhases::kNodeGeometry,
    RFramePhases::kLinePath,     RFramePhases::kTextLayout,  RFramePhases::kGlyphPage,
    RFramePhases::kTextureUpload, RFramePhases::kSnapshot,   RFramePhases::kAutoSave,
    RFramePhases::kMapDraw};

class ResultFile {
 public:
  explicit ResultFile(const std::string& path) : out(path) {}
  void Put(const char* key, double value) { out << key << ' ' << value << '\n'; }
  void Row(const std::string& row) { out << "row " << row << '\n'; }
  void Error(const char* text) { out << "error " << text << '\n'; }
  void Flush() { out.flush(); }

 private:
  std::ofstream out;
};

// The launch, measured from `start` (CLOCK_MONOTONIC seconds of the
// launching process, before it started this one).
int RunLaunch(Kind kind, const std::string& map, double start, double limit,
              const std::string& resultPath) {
  ResultFile result(resultPath);
  // The heap laid out as the program's main() lays it out.
  RFrameHeap::KeepPad();
  RFrameHeap::ReturnLargeBlocks();
  const double entered = Seconds(CLOCK_MONOTONIC);
  std::string argument = map;
  char name[] = "tarlen";
  char* argv[] = {name, map.empty() ? nullptr : argument.data(), nullptr};
  RFramePhases::Enable(true);
  if (Main_Start(map.empty() ? 1 : 2, argv) != -1) {
    result.Error("the program did not start");
    result.Flush();
    _exit(1);
  }
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  RGUIVevoMapEditor* editor =
      kind != Kind::kHome && app->GetView() ? app->GetView()->editor : nullptr;
  if (kind != Kind::kHome && !editor) {
    result.Error("no editor");
    result.Flush();
    _exit(1);
  }
  // The open job hands the tree over on its own thread: watched there.
  std::atomic<bool> stop{false};
  std::atomic<double> jobStartAt{0}, treeAt{0};
  std::thread watcher;
  if (editor) {
    SetOpenJobStageHook(&NoteOpenJobStage);
    watcher = std::thread([&] {
      while (!stop.load()) {
        const bool loading = editor->bLoading.load() != 0;
        if (loading && jobStartAt.load() == 0) jobStartAt.store(Seconds(CLOCK_MONOTONIC));
        if (jobStartAt.load() != 0 && !loading) {
          treeAt.store(Seconds(CLOCK_MONOTONIC));
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  const bool readPixels = [] {
    const char* value = std::getenv("TARLEN_BENCH_LAUNCH_PIXELS");
    return !value || std::strcmp(value, "0") != 0;
  }();
  double tHome = 0, tJobEnd = 0, tLayout = 0, tCanvas = 0, tMapFrame = 0, readback = 0;
  // The editor free again: the open job and the copy it writes after a
  // repaired read both ended (its dialog no longer holds the screen).
  double tJobDone = 0;
  // Resident size just after the first map frame and when the editor is
  // free (the peak's split between the map's building and what follows).
  double mapFrameRss = 0, mapFramePeak = 0, jobDoneRss = 0;
  size_t laidOutNodes = 0;
  int mapFrame = -1;
  std::vector<Frame> frames;
  std::vector<std::pair<size_t, Picture>> shotsKept;
  double lastMarkedAt = 0;
  bool settled = false;
  // Quiet for longer than the safety redraws' period: a change still due
  // (a fade, a late picture) has shown by then.
  constexpr double kQuiet = 3.5;
  if (readPixels) Main_SetAfterSwapHook(&ReadBackAfterSwap);
  // The start-up's peak, then each iteration's: the launch's peak is the
  // largest, and the frame that reached it is named.
  double peak = TakePeakMiB(), peakSinceFrame = 0;
  int peakFrame = -1;
  RFramePhases::Clear();
  double main0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
  double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  while (Seconds(CLOCK_MONOTONIC) - start < limit) {
    const int64_t lastDraw = Main_GetLastDrawTime();
    const int64_t lastMarked = Main_GetLastMarkedDrawTime();
    const int readSerial = LastReadBack().serial;
    if (!Main_LoopIteration()) break;
    const bool drew = Main_GetLastDrawTime() != lastDraw;
    {
      // Left out of the frame's CPU, as the read-back is.
      const double main = Seconds(CLOCK_THREAD_CPUTIME_ID);
      const double process = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      peakSinceFrame = std::max(peakSinceFrame, TakePeakMiB());
      main0 += Seconds(CLOCK_THREAD_CPUTIME_ID) - main;
      process0 += Seconds(CLOCK_PROCESS_CPUTIME_ID) - process;
    }
    const double now = Seconds(CLOCK_MONOTONIC);
    // A frame shows from its swap: the iteration then waits for the next
    // frame (up to 200 ms when nothing more is asked for).
    const double shown =
        drew ? now - static_cast<double>(Main_GetTickCount() - Main_GetLastSwapTime()) / 1e3 : now;
    if (tHome == 0 && !app->IsLoadingAssets() && app->GetView() && app->GetView()->IsBuilt() &&
        drew)
      tHome = shown;
    const bool tree = editor && treeAt.load() != 0;
    if (editor && tJobEnd == 0 && editor->tLoadedTime != 0) tJobEnd = now;
    if (tree && tLayout == 0 && IsLaidOut(editor, laidOutNodes)) tLayout = now;
    if (drew) {
      Frame frame;
      frame.t = shown;
      const double main1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
      const double process1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      frame.mainMs = (main1 - main0) * 1e3;
      frame.processMs = (process1 - process0) * 1e3;
      const bool readAfterSwap = LastReadBack().serial != readSerial;
      if (readAfterSwap) {
        frame.mainMs -= LastReadBack().mainCpu * 1e3;
        frame.processMs -= LastReadBack().processCpu * 1e3;
        readback += LastReadBack().wall;
      }
      frame.marked = Main_GetLastMarkedDrawTime() != lastMarked;
      frame.timedCopy = editor && editor->IsAutoSaving();
      if (editor && editor->GetCanvas()) {
        frame.zoom = editor->GetCanvas()->GetZoomValue();
        if (treeAt.load() != 0)
          ForEachNode(editor, [&](RGUIVevoMapNode* node) {
            if (IsTargetSet(node->RawTargetX()) || IsTargetSet(node->RawTargetY()) ||
                IsTargetSet(node->RawTargetWidth()) || IsTargetSet(node->RawTargetHeight()))
              ++frame.moving;
          });
      }
      for (int p = 0; p < RFramePhases::kPhaseCount; ++p)
        frame.phases[p] = RFramePhases::Get(static_cast<RFramePhases::Phase>(p));
      RFramePhases::Clear();
      if (readPixels) {
        // A frame the window's refresh step drew and swapped (during the
        // wait) is read here.
        if (readAfterSwap && LastReadBack().drawTime == Main_GetLastDrawTime()) {
          frame.hash = LastReadBack().hash;
        } else {
          frame.hash = ScreenHash();
          readback += Seconds(CLOCK_MONOTONIC) - now;
        }
        // Kept and written after the loop: encoding a file here would slow
        // the frames and hide what a timed animation does between them.
        if (const char* shots = std::getenv("TARLEN_BENCH_LAUNCH_SHOTS"); shots && *shots &&
            (frames.empty() || frames.back().hash != frame.hash))
          shotsKept.emplace_back(frames.size(), LastPicture());
      }
      frame.peakMiB = peakSinceFrame;
      if (peakSinceFrame > peak) {
        peak = peakSinceFrame;
        peakFrame = static_cast<int>(frames.size());
      }
      peakSinceFrame = 0;
      frames.push_back(frame);
      if (frame.marked) lastMarkedAt = now;
      if (editor && tCanvas == 0 && editor->IsShown()) tCanvas = shown;
      if (mapFrame < 0 && (editor ? tree && editor->IsShown() &&
                                        RVevoMapDrawing::DrawsEditor(editor)
                                  : tHome != 0)) {
        mapFrame = static_cast<int>(frames.size()) - 1;
        tMapFrame = shown;
        mapFrameRss = RssMiB("VmRSS:");
        mapFramePeak = peak;
        if (const char* shot = std::getenv("TARLEN_BENCH_LAUNCH_FIRST_SHOT"); shot && *shot)
          WritePicture(shot);
      }
      main0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
      process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    const bool busy = editor && (tJobEnd == 0 || editor->IsLoading() || editor->IsSaving() ||
                                 editor->IsAutoSaving() || editor->IsBusy());
    if (editor && tJobDone == 0 && !busy) {
      tJobDone = now;
      jobDoneRss = RssMiB("VmRSS:");
    }
    if (mapFrame >= 0 && tHome != 0 && !busy && now - lastMarkedAt > kQuiet) {
      settled = true;
      break;
    }
  }
  Main_SetAfterSwapHook(nullptr);
  stop.store(true);
  if (watcher.joinable()) watcher.join();
  for (const auto& [row, picture] : shotsKept)
    WritePicture(std::string(std::getenv("TARLEN_BENCH_LAUNCH_SHOTS")) + "/frame" +
                     std::to_string(row) + ".png",
                 picture);
  shotsKept.clear();
  if (!settled) result.Error(mapFrame < 0 ? "the map never showed" : "the screen never settled");

  // The final picture: the first frame from which every later one shows the
  // same; without read-back, the last marked one.
  int last = static_cast<int>(frames.size()) - 1;
  const bool hashed = !frames.empty() && frames.back().hash != 0;
  if (hashed) {
    while (last > 0 && frames[last - 1].hash == frames.back().hash) --last;
  } else {
    while (last > 0 && !frames[last].marked) --last;
  }
  const int first = std::max(mapFrame, 0);
  double laterMain = 0, laterProcess = 0;
  int later = 0, changes = 0, laterMapDraws = 0;
  for (int i = first + 1; i <= last && i < static_cast<int>(frames.size()); ++i) {
    laterMapDraws += frames[i].phases[RFramePhases::kMapDraw].count;
    laterMain += frames[i].mainMs;
    laterProcess += frames[i].processMs;
    ++later;
    if (!hashed || frames[i].hash != frames[i - 1].hash) ++changes;
  }
  double untilMapMain = 0;
  for (int i = 0; i <= first && i < static_cast<int>(frames.size()); ++i)
    untilMapMain += frames[i].mainMs;
  // The final picture, for a comparison by eye or by bytes.
  if (const char* shot = std::getenv("TARLEN_BENCH_LAUNCH_SHOT"); shot && *shot && hashed)
    WritePicture(shot);
  auto since = [&](double t) { return t > 0 ? t - start : 0; };
  result.Put("entered_s", entered - start);
  result.Put("home_s", since(tHome));
  result.Put("job_start_s", since(jobStartAt.load()));
  result.Put("content_start_s", since(gContentStartAt.load()));
  result.Put("content_read_s", since(gContentReadAt.load()));
  result.Put("tree_s", since(treeAt.load()));
  result.Put("job_end_s", since(tJobEnd));
  result.Put("job_done_s", since(tJobDone));
  result.Put("layout_s", since(tLayout));
  result.Put("canvas_s", since(tCanvas));
  result.Put("map_frame_s", since(tMapFrame));
  result.Put("map_frame_rss_MiB", mapFrameRss);
  result.Put("map_frame_peak_MiB", mapFramePeak);
  result.Put("job_done_rss_MiB", jobDoneRss);
  result.Put("final_s", frames.empty() ? 0 : frames[last].t - start);
  result.Put("frames", static_cast<double>(frames.size()));
  result.Put("later_frames", later);
  result.Put("later_changes", changes);
  result.Put("later_map_draws", laterMapDraws);
  result.Put("main_ms_to_map_frame", untilMapMain);
  result.Put("later_main_ms", laterMain);
  result.Put("later_process_ms", laterProcess);
  result.Put("readback_s", readback);
  result.Put("nodes", static_cast<double>(laidOutNodes));
  result.Put("settled", settled ? 1 : 0);
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    const Frame& f = frames[i];
    std::ostringstream row;
    row.setf(std::ios::fixed);
    row.precision(3);
    row << i << (i == first ? "M" : i == last ? "F" : "") << ' ' << f.t - start;
    row.precision(1);
    row << ' ' << f.mainMs << ' ' << f.processMs << ' ' << (f.marked ? 1 : 0) << ' '
        << (i > 0 && hashed && f.hash != frames[i - 1].hash ? 1 : 0);
    for (RFramePhases::Phase p : kColumns) {
      const RFramePhases::Slot& slot = f.phases[p];
      if (slot.wallMs > 0 || p == RFramePhases::kUpdate || p == RFramePhases::kDraw)
        row << ' ' << slot.cpuMs << '/' << slot.count;
      else
        row << ' ' << slot.count;
    }
    row << ' ' << (f.timedCopy ? 1 : 0);
    row.precision(3);
    row << ' ' << f.zoom << ' ' << f.moving;
    row.precision(1);
    row << ' ' << f.peakMiB;
    result.Row(row.str());
  }

  // The loop at rest with the map open: past the safety redraws that
  // follow the last change, eight quiet seconds.
  const char* idleValue = std::getenv("TARLEN_BENCH_LAUNCH_IDLE");
  if (settled && (!idleValue || std::strcmp(idleValue, "0") != 0)) {
    RFramePhases::Clear();
    const IdleFigures idle = MeasureIdleLoop();
    // Where the idle loop's main-thread time went (the settling seconds
    // included): the updates, and the map canvas's ticks among them.
    const RFramePhases::Slot update = RFramePhases::Get(RFramePhases::kUpdate);
    const RFramePhases::Slot canvas = RFramePhases::Get(RFramePhases::kMapCanvasTick);
    result.Put("idle_update_ms", update.count ? update.cpuMs / update.count : 0);
    result.Put("idle_updates", update.count);
    result.Put("idle_canvas_tick_ms", canvas.count ? canvas.cpuMs / canvas.count : 0);
    result.Put("idle_cpu_percent", idle.cpuPercent);
    result.Put("idle_frames_per_s", idle.drawnPerSecond);
    result.Put("idle_wakeups_per_s", idle.wakeupsPerSecond);
  }

  // Memory at the end, then what releasing the map's parts gives back.
  // Iterations after the last frame (the idle loop's included) count too.
  peakSinceFrame = std::max(peakSinceFrame, TakePeakMiB());
  if (peakSinceFrame > peak) {
    peak = peakSinceFrame;
    peakFrame = static_cast<int>(frames.size());
  }
  result.Put("peak_rss_MiB", peak);
  // The frame whose drawing (or the iterations before it) reached the peak:
  // -1 the start-up before the loop, the frame count after the last frame.
  result.Put("peak_frame", peakFrame);
  result.Put("rss_MiB", RssMiB("VmRSS:"));
  if (const char* info = std::getenv("TARLEN_BENCH_LAUNCH_MALLOC_INFO"); info && *info) {
    if (FILE* f = std::fopen(info, "w")) {
      malloc_info(0, f);
      std::fclose(f);
    }
  }
  // What of it is the allocator's free pages: resident once they go back.
  malloc_trim(0);
  result.Put("rss_trimmed_MiB", RssMiB("VmRSS:"));
  const double heap = HeapMiB();
  result.Put("heap_MiB", heap);
  if (editor) {
    RMutexLock lock(GetAppLock());
    double before = HeapMiB();
    ForEachNode(editor, [](RGUIVevoMapNode* node) {
      for (const auto& [index, line] : node->connections) {
        line->pathState.reset();
        line->sprites.Reset();
      }
      for (const auto& [index, line] : *node->crossLinks) {
        line->pathState.reset();
        line->sprites.Reset();
      }
    });
    result.Put("line_sprites_MiB", before - HeapMiB());
    before = HeapMiB();
    ForEachNode(editor, [](RGUIVevoMapNode* node) {
      RVevoMapNodeAppearance::ReleaseFrameSprites(node);
    });
    result.Put("node_sprites_MiB", before - HeapMiB());
    before = HeapMiB();
    editor->SetModified(false);
    editor->ClearDocument(false);
    for (int step = 0; step < 16 && GetPendingDeletionCount() > 0; ++step)
      DeleteQueuedControls();
    result.Put("map_MiB", before - HeapMiB());
    result.Put("rest_heap_MiB", HeapMiB());
  }
  // The pages the cleared map left free go back first: beyond the heap is
  // then the code, the driver's mappings and the allocator's own.
  malloc_trim(0);
  result.Put("beyond_heap_MiB", RssMiB("VmRSS:") - HeapMiB());
  // The process ends here: its end is not part of the launch, and a map's
  // cache folder is left for the next launch's own data folder to ignore.
  result.Flush();
  std::fflush(nullptr);
  _exit(0);
}

// ---------------------------------------------------------------------------
// The launching process.

struct Launch {
  std::map<std::string, double> values;
  std::vector<std::string> rows;
  std::string error;
};

// The data folder every launch starts from, set up by a first launch
// without a map; empty when that failed.
std::string& TemplateDataHome() {
  static std::string folder;
  return folder;
}

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Starts this executable again with the environment less the variables
// named by dropped (prefixes up to "=") plus added; 0 when it cannot.
pid_t SpawnSelf(const std::vector<std::string>& dropped, const std::vector<std::string>& added,
                const std::string& map) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const bool drop = std::any_of(dropped.begin(), dropped.end(), [&](const std::string& name) {
      return std::strncmp(*e, name.c_str(), name.size()) == 0;
    });
    if (!drop) env.emplace_back(*e);
  }
  env.insert(env.end(), added.begin(), added.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = SelfPath();
  std::string argument = map;
  std::vector<char*> argv = {self.data()};
  if (!map.empty()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
  return pid;
}

bool RunChild(Kind kind, const std::string& map, const std::string& dataHome, Launch& launch) {
  static int serial = 0;
  const std::string home = std::getenv("HOME");
  const std::string resultPath = home + "/launch-" + std::to_string(++serial) + ".txt";
  std::filesystem::remove(resultPath);
  const double start = Seconds(CLOCK_MONOTONIC);
  char childArgs[512];
  std::snprintf(childArgs, sizeof childArgs, "%d|%.9f|%s", static_cast<int>(kind), start,
                resultPath.c_str());
  const pid_t pid = SpawnSelf({"XDG_DATA_HOME=", "TARLEN_BENCH_LAUNCH_CHILD="},
                              {"XDG_DATA_HOME=" + dataHome,
                               std::string("TARLEN_BENCH_LAUNCH_CHILD=") + childArgs},
                              map);
  if (pid == 0) {
    launch.error = "cannot start the program";
    return false;
  }
  int status = 0;
  // The launch bounds itself; this bound is only a hang's.
  const double waitUntil = Seconds(CLOCK_MONOTONIC) + 900;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Seconds(CLOCK_MONOTONIC) > waitUntil) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      launch.error = "the launch hung";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream in(resultPath);
  std::string key;
  while (in >> key) {
    if (key == "row" || key == "error") {
      std::string rest;
      std::getline(in, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      (key == "row" ? launch.rows.emplace_back(rest) : launch.error) = rest;
      continue;
    }
    double value = 0;
    in >> value;
    launch.values[key] = value;
  }
  if (launch.values.empty() && launch.error.empty())
    launch.error = "the launch ended without figures (status " + std::to_string(status) + ")";
  return launch.error.empty();
}

bool MakeMapInChild(Kind kind, int count, const std::string& path) {
  const std::string data = std::string(std::getenv("HOME")) + "/data-maker";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const pid_t pid =
      SpawnSelf({"XDG_DATA_HOME="},
                {"XDG_DATA_HOME=" + data, "TARLEN_BENCH_LAUNCH_MAKE=" +
                                              std::to_string(static_cast<int>(kind)) + "|" +
                                              std::to_string(count) + "|" + path},
                {});
  if (pid == 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  std::filesystem::remove_all(data);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(path);
}

// A fresh copy of the set-up data folder for one launch.
std::string FreshDataHome() {
  static int serial = 0;
  const std::string folder =
      std::string(std::getenv("HOME")) + "/data-" + std::to_string(++serial);
  std::filesystem::remove_all(folder);
  std::filesystem::copy(TemplateDataHome(), folder, std::filesystem::copy_options::recursive);
  return folder;
}

bool PrepareDataHome(benchmark::State& state) {
  if (!TemplateDataHome().empty()) return true;
  const std::string folder = std::string(std::getenv("HOME")) + "/data-template";
  std::filesystem::create_directories(folder);
  Launch first;
  if (!RunChild(Kind::kHome, {}, folder, first)) {
    state.SkipWithError(("the first launch failed: " + first.error).c_str());
    return false;
  }
  // TARLEN_BENCH_LAUNCH_SKIN=Day or Night: the skin every launch starts in.
  if (const char* skin = std::getenv("TARLEN_BENCH_LAUNCH_SKIN"); skin && *skin) {
    const std::string settings = folder + "/Larkspinel/Tarlen/AppSettings/Graphics.xml";
    std::ifstream in(settings);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* name : {"Skin=\"Day\"", "Skin=\"Night\""}) {
      if (const size_t at = text.find(name); at != std::string::npos)
        text.replace(at, std::strlen(name), std::string("Skin=\"") + skin + "\"");
    }
    std::ofstream(settings) << text;
  }
  TemplateDataHome() = folder;
  // The driver's shader cache as a user's later launches find it: the first
  // launch leaves out what a later one draws (its home screen's first frame
  // compiled some 40 ms of shaders under the software driver), so one more
  // launch from the set-up folder fills it before any is measured.
  Launch second;
  if (!RunChild(Kind::kHome, {}, FreshDataHome(), second)) {
    state.SkipWithError(("the second launch failed: " + second.error).c_str());
    TemplateDataHome().clear();
    return false;
  }
  return true;
}

double LoadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

void PrintFrames(const std::string& name, const Launch& launch) {
  std::printf("\n%s: seconds from the start, main-thread and process CPU (ms) of each drawn "
              "frame since the last;\nmarked (asked for by a change), changed (its picture "
              "differs); then cpu_ms/count or count of:\n",
              name.c_str());
  std::printf("%-6s %7s %7s %7s %1s %1s", "frame", "t_s", "main", "proc", "m", "c");
  for (RFramePhases::Phase p : kColumns) std::printf(" %s", RFramePhases::Name(p));
  std::printf(" copying zoom moving peak_MiB\n");
  // M: the first map frame; F: the final picture.
  for (const std::string& row : launch.rows) std::printf("%s\n", row.c_str());
  std::fflush(stdout);
}

// Whether the benchmark can launch the program (it was told why not).
bool CanLaunch(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("needs a display (xvfb-run)");
    return false;
  }
  if (!bench_program::UsePrivateHome()) {
    state.SkipWithError("no private HOME");
    return false;
  }
  return true;
}

void BM_Launch(benchmark::State& state, Kind kind) {
  const int count = static_cast<int>(state.range(0));
  if (!CanLaunch(state)) return;
  if (!PrepareDataHome(state)) return;
  std::string map;
  if (kind != Kind::kHome) {
    map = MapFile(kind, count);
    if (map.empty()) {
      state.SkipWithError("the map could not be written");
      return;
    }
  }
  static const char* const kKindNames[] = {"tree",      "stacked",  "long_title",
                                           "long_word", "pictures", "home"};
  static std::map<std::pair<Kind, int>, int> runs;
  const std::string name = std::string(kKindNames[static_cast<int>(kind)]) + "/" +
                           std::to_string(count) + " run " +
                           std::to_string(++runs[{kind, count}]);
  for (auto _ : state) {
    const double load = LoadAverage();
    Launch launch;
    const bool ran = RunChild(kind, map, FreshDataHome(), launch);
    state.counters["load"] = load;
    for (const auto& [key, value] : launch.values) state.counters[key] = value;
    if (std::getenv("TARLEN_BENCH_LAUNCH_FRAMES") == nullptr ||
        std::strcmp(std::getenv("TARLEN_BENCH_LAUNCH_FRAMES"), "0") != 0)
      PrintFrames(name, launch);
    if (!ran) {
      // The figures of a launch that did not settle, which the error hides.
      for (const auto& [key, value] : launch.values) std::printf("%s %g\n", key.c_str(), value);
      std::fflush(stdout);
      state.SkipWithError(launch.error.c_str());
      return;
    }
  }
}

double MinOf(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

BENCHMARK_CAPTURE(BM_Launch, home, Kind::kHome)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf);
BENCHMARK_CAPTURE(BM_Launch, tree, Kind::kTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf);
BENCHMARK_CAPTURE(BM_Launch, pictures, Kind::kPictures)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf);
BENCHMARK_CAPTURE(BM_Launch, stacked, Kind::kStacked)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf);
// 10 MB of characters.
BENCHMARK_CAPTURE(BM_Launch, long_title, Kind::kLongTitle)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf);
BENCHMARK_CAPTURE(BM_Launch, long_word, Kind::kLongWord)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ComputeStatistics("min", MinOf);

// Iterations until the condition holds; false after a minute.
template <typename Condition>
bool LoopUntil(Condition reached) {
  const double t0 = Seconds(CLOCK_MONOTONIC);
  while (!reached()) {
    if (Seconds(CLOCK_MONOTONIC) - t0 > 60) return false;
    Main_LoopIteration();
  }
  return true;
}

void BM_IdleMapAfterSave(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  if (!CanLaunch(state)) return;
  const std::string map = MapFile(Kind::kTree, count);
  if (map.empty()) {
    state.SkipWithError("the map could not be written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    char name[] = "tarlen";
    std::string argument = map;
    char* argv[] = {name, argument.data(), nullptr};
    if (Main_Start(2, argv) != -1) {
      state.SkipWithError("the program did not start");
      return;
    }
    auto* app = static_cast<VevoMapApp*>(RApp::Get());
    RGUIVevoMapEditor* editor = app->GetView() ? app->GetView()->editor : nullptr;
    if (!editor || !LoopUntil([&] {
          return editor->tLoadedTime != 0 && editor->IsShown() && !editor->IsBusy();
        })) {
      state.SkipWithError("the map never showed");
      bench_program::Finish();
      return;
    }
    const IdleFigures before = MeasureIdleLoop();
    // A change, then the save that Ctrl+S starts.
    {
      RMutexLock lock(GetAppLock());
      editor->SetModified(true);
      editor->SaveWithPreview(true, 0, 0);
    }
    if (!LoopUntil([&] { return !editor->IsBusy() && !editor->IsModified(); })) {
      state.SkipWithError("the map was not saved");
      bench_program::Finish();
      return;
    }
    state.ResumeTiming();
    const IdleFigures after = MeasureIdleLoop();
    state.PauseTiming();
    state.counters["cpu_before_percent"] = before.cpuPercent;
    state.counters["drawn_before_per_s"] = before.drawnPerSecond;
    state.counters["cpu_after_percent"] = after.cpuPercent;
    state.counters["drawn_after_per_s"] = after.drawnPerSecond;
    bench_program::Finish();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_IdleMapAfterSave)->Arg(6)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // A map maker: the program started, the map built in it and saved.
  if (const char* childArgs = std::getenv("TARLEN_BENCH_LAUNCH_MAKE"); childArgs && *childArgs) {
    int kind = 0, count = 0;
    char path[400] = {0};
    if (std::sscanf(childArgs, "%d|%d|%399[^\n]", &kind, &count, path) != 3) return 2;
    RFrameHeap::KeepPad();
    RFrameHeap::ReturnLargeBlocks();
    char name[] = "tarlen";
    char* args[] = {name, nullptr};
    if (Main_Start(1, args) != -1 || bench_program::RunToHomeScreen() < 0) return 3;
    bool written = false;
    {
      RMutexLock lock(GetAppLock());
      written = WriteMap(static_cast<Kind>(kind), count, path);
    }
    std::fflush(nullptr);
    _exit(written ? 0 : 4);
  }
  // A launch: this process is the program, started by the benchmark.
  if (const char* childArgs = std::getenv("TARLEN_BENCH_LAUNCH_CHILD"); childArgs && *childArgs) {
    int kind = 0;
    double start = 0;
    char path[400] = {0};
    if (std::sscanf(childArgs, "%d|%lf|%399[^\n]", &kind, &start, path) != 3) return 2;
    // A launch that has not settled by then reports what it saw.
    // TARLEN_BENCH_LAUNCH_LIMIT (seconds) shortens or lengthens that bound.
    double limit = kind == static_cast<int>(Kind::kStacked) ? 600 : 300;
    if (const char* value = std::getenv("TARLEN_BENCH_LAUNCH_LIMIT"); value && std::atof(value) > 0)
      limit = std::atof(value);
    return RunLaunch(static_cast<Kind>(kind), argc > 1 ? argv[1] : std::string(), start, limit,
                     path);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
