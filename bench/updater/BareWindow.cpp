// The floor of the updater's start: a bare GTK window of the updater's size filled with its
// background colour. Usage: bench_updater_e2e_bare_gtk WIDTH HEIGHT RRGGBB
#include <gtk/gtk.h>

#include <cstdlib>

// Turns the colour argument into three static channel values, builds the window around one drawing
// area whose draw handler paints them, and stays in the GTK main loop until the window is
// destroyed.
int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    // gtk_init has already removed GTK's own options from argc, so only the program name and three
    // values count.
    if (argc != 4)
        return 2;
    const int iWidth = std::atoi(argv[1]);
    const int iHeight = std::atoi(argv[2]);
    const unsigned long uColour = std::strtoul(argv[3], nullptr, 16);
    // Static, so the lambda below can read it without a capture; a capturing lambda would not
    // convert to a function pointer.
    static double s_adColour[3];
    // 3366CC gives 0.2, 0.4 and 0.8.
    s_adColour[0] = double((uColour >> 16) & 0xFF) / 255.0;
    s_adColour[1] = double((uColour >> 8) & 0xFF) / 255.0;
    s_adColour[2] = double(uColour & 0xFF) / 255.0;
    GtkWidget* pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(pWindow), "Bare GTK");
    gtk_window_set_resizable(GTK_WINDOW(pWindow), FALSE);
    GtkWidget* pArea = gtk_drawing_area_new();
    // A non-resizable window takes its size from this request.
    gtk_widget_set_size_request(pArea, iWidth, iHeight);
    gtk_container_add(GTK_CONTAINER(pWindow), pArea);
    g_signal_connect(pArea, "draw",
                     G_CALLBACK(+[](GtkWidget*, cairo_t* pCairo, gpointer) -> gboolean
                                {
                                    cairo_set_source_rgb(pCairo, s_adColour[0], s_adColour[1],
                                                         s_adColour[2]);
                                    cairo_paint(pCairo);
                                    return TRUE;
                                }),
                     nullptr);
    g_signal_connect(pWindow, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(pWindow);
    gtk_main();
    return 0;
}
