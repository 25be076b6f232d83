// The pages of varomet-report: draws a station's or a network's report from
// window.VAROMET_REPORT (the data script beside the page) with uPlot.
// Every text from the data goes in through textContent, never as HTML.
// window.varometReport tells a test what was drawn: per chart the points
// each series holds, and ready once the page is complete.
(function () {
  "use strict";

  const data = window.VAROMET_REPORT;
  const state = (window.varometReport = { ready: false, charts: {} });
  const root = document.getElementById("report");

  // Colours of the wavelengths and the other series (a colour-blind-safe
  // palette, Okabe and Ito 2008), and the grey of flagged rows.
  const palette = ["#0072B2", "#009E73", "#D55E00", "#CC79A7", "#E69F00", "#56B4E9", "#000000", "#F0E442"];
  const flaggedColour = "rgba(128,128,128,0.55)";

  function element(tag, attributes, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) {
      if (k === "class") e.className = v;
      else e.setAttribute(k, v);
    }
    for (const c of children) {
      if (c === null || c === undefined) continue;
      e.append(c instanceof Node ? c : document.createTextNode(String(c)));
    }
    return e;
  }

  function section(title, id) {
    const s = element("section", { id: id }, element("h2", {}, title));
    root.append(s);
    return s;
  }

  // The name of a level in the text: quillon's summaries, the products of
  // before data levels, or a level number.
  function levelName(level) {
    if (level === "summary") return "quillon";
    if (level === "products") return "products";
    return "level " + level;
  }

  function fixed(x, digits) {
    return x === null || x === undefined ? "" : Number(x).toFixed(digits);
  }

  function table(headers, rows) {
    const t = element("table");
    t.append(element("thead", {}, element("tr", {}, ...headers.map((h) => element("th", {}, h)))));
    const body = element("tbody");
    for (const r of rows) body.append(element("tr", {}, ...r.map((c) => (c instanceof Node ? element("td", {}, c) : element("td", {}, c)))));
    t.append(body);
    return t;
  }

  function utcDate(seconds) {
    return uPlot.tzDate(new Date(seconds * 1000), "Etc/UTC");
  }

  function countPoints(values) {
    let n = 0;
    for (const v of values) if (v !== null && v !== undefined) n++;
    return n;
  }

  // A chart of series over a shared x: defs are {label, values, colour,
  // flagged}; flagged series are drawn as grey points without lines.
  function chart(id, parent, title, x, defs, options) {
    options = options || {};
    const holder = element("div", { class: "chart", id: "chart-" + id });
    parent.append(holder);
    const series = [{ label: options.xLabel || "UTC" }];
    for (const d of defs) {
      series.push({
        label: d.label,
        stroke: d.flagged ? flaggedColour : d.colour,
        fill: undefined,
        width: d.flagged ? 0 : 1.5,
        spanGaps: false,
        paths: d.flagged || d.pointsOnly ? () => null : undefined,
        points: d.flagged || d.pointsOnly
          ? { show: true, size: 4, stroke: d.flagged ? flaggedColour : d.colour, fill: d.flagged ? flaggedColour : d.colour }
          : { show: false },
      });
    }
    const opts = {
      title: title,
      width: Math.max(600, Math.min(1200, root.clientWidth || 1000)),
      height: options.height || 260,
      series: series,
      scales: { x: { time: options.time !== false, distr: options.logX ? 3 : 1 } },
      axes: [{ label: options.xLabel || "UTC" }, { label: options.yLabel || "", size: 70 }],
      legend: { live: true },
    };
    if (options.time !== false) {
      opts.tzDate = utcDate;
      // One time alone (a history of one half-day) would widen the axis to
      // years; a day either side of it instead.
      if (new Set(x).size === 1) opts.scales.x.range = () => [x[0] - 86400, x[0] + 86400];
    }
    const plot = new uPlot(opts, [x, ...defs.map((d) => d.values)], holder);
    const counts = {};
    plot.series.forEach((s, i) => {
      if (i > 0) counts[s.label] = countPoints(plot.data[i]);
    });
    state.charts[id] = { title: title, series: counts };
    return plot;
  }

  // Screened and flagged values of a column: two arrays of the series'
  // length, a value in one and null in the other. Without flags (daily
  // summaries) every value counts as screened.
  function splitByFlags(values, flags) {
    const screened = values.slice();
    const flagged = values.map(() => null);
    if (!flags) return [screened, flagged];
    for (let i = 0; i < values.length; i++) {
      if (flags[i] !== null && flags[i] !== 0) {
        flagged[i] = values[i];
        screened[i] = null;
      }
    }
    return [screened, flagged];
  }

  function hasValues(values) {
    return values && countPoints(values) > 0;
  }

  // ---- station page ----------------------------------------------------

  function header(d) {
    const site = d.site || {};
    const where = [
      site.latitude !== null ? fixed(site.latitude, 3) + "° N" : null,
      site.longitude !== null ? fixed(site.longitude, 3) + "° E" : null,
      site.altitude !== null ? fixed(site.altitude, 0) + " m" : null,
    ].filter((x) => x !== null);
    const h = element("header", {});
    if (d.back) h.append(element("p", {}, element("a", { href: d.back }, "← network overview")));
    h.append(element("h1", {}, "Station " + d.name));
    h.append(element("p", { class: "facts" },
      (d.kind ? d.kind + " instrument" : "instrument") + (d.serial !== null ? " SN" + d.serial : "") +
      (where.length ? " · " + where.join(", ") : "")));
    root.append(h);
  }

  // The calendar: a month per block, a line per level, a cell per day
  // coloured by the share of good rows (rows with a spectrum for quillon's
  // summaries, screened rows for the products).
  function calendar(d) {
    const s = section("Data availability", "calendar");
    const dates = Object.keys(d.calendar).sort();
    if (!dates.length) {
      s.append(element("p", {}, "No daily summaries and no products in this station folder."));
      return;
    }
    s.append(element("p", { class: "note" },
      "Each cell is a local day; its shade is the share of good rows (rows with a spectrum in quillon's daily summaries, " +
      "screened rows in the products), its title gives the numbers. Found: " + d.levels.map(levelName).join(", ") + "."));
    const months = [...new Set(dates.map((x) => x.slice(0, 7)))];
    for (const month of months) {
      const [y, m] = month.split("-").map(Number);
      const days = new Date(Date.UTC(y, m, 0)).getUTCDate();
      const t = element("table", { class: "calendar" });
      const head = element("tr", {}, element("th", {}, month));
      for (let day = 1; day <= days; day++) head.append(element("th", {}, String(day)));
      t.append(head);
      for (const level of d.levels) {
        const row = element("tr", {}, element("th", {}, levelName(level)));
        for (let day = 1; day <= days; day++) {
          const date = month + "-" + String(day).padStart(2, "0");
          const cell = (d.calendar[date] || {})[level];
          const td = element("td", { class: cell ? "has-data" : "no-data" });
          if (cell) {
            const share = cell.rows ? (cell.good === null ? 1 : cell.good / cell.rows) : 0;
            td.style.backgroundColor = "rgba(0,114,178," + (0.15 + 0.85 * share).toFixed(2) + ")";
            td.title = date + " " + levelName(level) + ": " + cell.rows + " rows" +
              (cell.good === null ? "" : ", " + cell.good + (level === "summary" ? " with a spectrum" : " screened"));
            td.dataset.date = date;
          }
          row.append(td);
        }
        t.append(row);
      }
      s.append(t);
    }
  }

  function timeSeries(d) {
    const s = section("Time series", "series");
    if (!d.period) {
      s.append(element("p", {}, "No data in the period."));
      return;
    }
    const level = d.series_level === "summary" ? "quillon's daily summaries (no flags, no Angstrom exponent)"
      : d.series_level === "products" ? "the products" : "the level " + d.series_level + " products";
    s.append(element("p", { class: "note" },
      d.period.first + " to " + d.period.last + " (local days), from " + level +
      ". Time in UTC. Grey points: rows with quality flags set; coloured: screened rows."));
    const x = d.series.time;
    const flags = d.series.flags;
    const columns = d.series.columns;
    const aodNames = Object.keys(columns).filter((n) => /^aod_\d+$/.test(n))
      .sort((a, b) => Number(a.slice(4)) - Number(b.slice(4)));
    const drawn = [];
    function plot(id, title, yLabel, names, label) {
      const defs = [];
      const flaggedDefs = [];
      names.forEach((name, i) => {
        if (!hasValues(columns[name])) return;
        const [screened, flagged] = splitByFlags(columns[name], flags);
        defs.push({ label: label(name), values: screened, colour: palette[i % palette.length] });
        if (hasValues(flagged)) flaggedDefs.push({ label: label(name) + " flagged", values: flagged, flagged: true });
      });
      if (!defs.length) return;
      chart(id, s, title, x, defs.concat(flaggedDefs), { yLabel: yLabel });
      drawn.push(id);
    }
    plot("aod", "Aerosol optical depth", "AOD", aodNames, (n) => "AOD " + n.slice(4) + " nm");
    plot("angstrom", "Angstrom exponent", "α", ["angstrom_exponent"], () => "Angstrom exponent");
    plot("water", "Precipitable water", "mm", ["water_vapour"], () => "Water (mm)");
    plot("ozone", "Total ozone", "DU", ["ozone"], () => "Ozone (DU)");
    plot("irradiance", "Broadband irradiance, 280-4000 nm", "W/m²", ["dni", "ghi"],
      (n) => (n === "dni" ? "DNI (W/m2)" : "GHI (W/m2)"));
    if (!drawn.length) s.append(element("p", {}, "No values in the period."));
  }

  function spectra(d) {
    const s = section("Spectra of the last day", "spectra");
    const sp = d.spectra;
    if (!sp) {
      s.append(element("p", {}, "No spectra of the period's last day, neither in its products (an AOD-only product holds none) nor in quillon's spectrum files."));
      return;
    }
    const hhmm = (t) => new Date(t * 1000).toISOString().slice(11, 16) + " UTC";
    s.append(element("p", { class: "note" }, sp.date + " (" + levelName(sp.level) + "): " + sp.time.length +
      " rows spread over the day, " + sp.variable.replace(/_/g, " ") + "."));
    chart("spectra", s, "Spectral irradiance", sp.wavelength,
      sp.irradiance.map((v, i) => ({ label: hhmm(sp.time[i]), values: v, colour: palette[i % palette.length] })),
      { time: false, xLabel: "wavelength (nm)", yLabel: "W m⁻² nm⁻¹" });
    if (sp.aod) {
      chart("aod-spectra", s, "Spectral aerosol optical depth", sp.wavelength,
        sp.aod.map((v, i) => ({ label: hhmm(sp.time[i]), values: v, colour: palette[i % palette.length] })),
        { time: false, xLabel: "wavelength (nm)", yLabel: "AOD", height: 220 });
    }
  }

  function calibrationSection(d) {
    const s = section("Calibration history", "calibration");
    const c = d.calibration;
    if (c.current) {
      s.append(element("h3", {}, "Calibration in use: " + c.current.file));
      s.append(element("p", {}, "Dated " + (c.current.date || "(no Date)") + "."));
      s.append(table(["Channel", "Calibration factor", "Temperature coefficient"],
        c.current.factors.map((f, i) => [String(i + 1), String(f), String((c.current.temperature_coefficients || [])[i] ?? "")])));
    } else {
      s.append(element("p", {}, "No VMET_Calibration_SN<serial>.json in the station folder."));
    }
    if (c.dated.length) {
      s.append(element("h3", {}, "Dated calibrations (calibrations/)"));
      s.append(table(["Date", "File", "Status", "Uncertainty (%)", "Factors", "Note"],
        c.dated.map((e) => [e.date || "", e.file || "", e.status || "", e.uncertainty || "",
          (e.factors || []).join(" "), e.error || ""])));
    }
    if (!c.histories.length) {
      s.append(element("p", {}, "No varomet-langley calibration history (calibration_history_SN" +
        (d.serial ?? "") + ".csv) in the station folder or a --langley folder."));
    }
    c.histories.forEach((h, k) => {
      s.append(element("h3", {}, "Langley calibrations: " + h.file));
      // Half-days on the time axis: mornings at 09:00, afternoons at 15:00 (UTC stand-ins for the half-day).
      const lines = h.lines.filter((l) => /^\d{4}-\d{2}-\d{2}$/.test(l.date));
      const times = [...new Set(lines.map((l) => Date.parse(l.date + "T" + (l.half === "afternoon" ? "15" : "09") + ":00:00Z") / 1000))].sort((a, b) => a - b);
      const index = new Map(times.map((t, i) => [t, i]));
      const channels = [...new Set(lines.map((l) => l.channel))].sort((a, b) => a - b);
      const defs = [];
      const rejected = [];
      channels.forEach((ch, i) => {
        const acc = times.map(() => null);
        const rej = times.map(() => null);
        for (const l of lines) {
          if (l.channel !== ch || l.factor === null) continue;
          const at = index.get(Date.parse(l.date + "T" + (l.half === "afternoon" ? "15" : "09") + ":00:00Z") / 1000);
          (l.status === "accepted" ? acc : rej)[at] = l.factor;
        }
        defs.push({ label: ch + " nm", values: acc, colour: palette[i % palette.length], pointsOnly: true });
        if (hasValues(rej)) rejected.push({ label: ch + " nm rejected", values: rej, flagged: true });
      });
      if (times.length) {
        chart("calibration-history-" + k, s, "Half-day Langley factors (grey: rejected)", times, defs.concat(rejected),
          { yLabel: "factor" });
      }
      const details = element("details", {}, element("summary", {}, h.lines.length + " half-day lines"));
      details.append(table(["Date", "Half day", "Channel (nm)", "Factor", "Uncertainty", "Status"],
        h.lines.map((l) => [l.date, l.half, String(l.channel ?? ""), String(l.factor ?? ""), String(l.uncertainty ?? ""), l.status])));
      s.append(details);
    });
  }

  function footer(d) {
    root.append(element("footer", {}, "Written by " + d.generated.program + " on " + d.generated.created +
      ". Charts: uPlot (MIT licence, assets/uPlot.LICENSE)."));
  }

  function stationPage(d) {
    header(d);
    calendar(d);
    timeSeries(d);
    calibrationSection(d);
    spectra(d);
  }

  // ---- network page ----------------------------------------------------

  function statusOf(st) {
    if (st.error) return ["unreadable", "bad"];
    if (!st.run) return [data.network_report ? "not in the network report" : "no network report", "unknown"];
    const status = st.run.Status || "";
    return [status + (st.run["First error"] ? ": " + st.run["First error"] : ""), status === "complete" ? "good" : "bad"];
  }

  function networkPage(d) {
    root.append(element("header", {}, element("h1", {}, "Network " + d.name)));
    const s = section("Overview", "overview");
    const complete = d.stations.filter((st) => st.run && st.run.Status === "complete").length;
    const withData = d.stations.filter((st) => st.days > 0).length;
    s.append(table(["Stations", "Complete in the last run", "Other status", "With data"],
      [[String(d.stations.length), String(complete), String(d.stations.length - complete), String(withData)]]));
    s.append(element("p", { class: "note" }, d.network_report
      ? "Status from " + d.network_report + "."
      : "No network report (scripts/network-run writes network-report/network_report.csv); status unknown."));
    const list = section("Sites", "sites");
    const rows = d.stations.map((st) => {
      const [status, cls] = statusOf(st);
      const name = st.page ? element("a", { href: st.page }, st.name) : document.createTextNode(st.name);
      const site = st.site || {};
      const statusCell = element("span", { class: "status " + cls }, status);
      return [name, (st.kind || "") + (st.serial !== null && st.serial !== undefined ? " SN" + st.serial : ""),
        fixed(site.latitude, 3), fixed(site.longitude, 3), fixed(site.altitude, 0),
        String(st.days ?? ""), st.first ? st.first + " to " + st.last : "",
        st.last_aod_500 === null || st.last_aod_500 === undefined ? "" : st.last_aod_500.toFixed(3),
        st.run ? st.run["Rows processed"] || "" : "", statusCell];
    });
    list.append(table(["Station", "Instrument", "Latitude (°N)", "Longitude (°E)", "Altitude (m)", "Days",
      "Data", "AOD 500 nm, last day", "Rows processed", "Status"], rows));
    list.querySelector("table").id = "site-list";
  }

  try {
    root.textContent = "";
    if (!data) throw new Error("no report data (the data script beside this page did not load)");
    if (data.page === "network") networkPage(data);
    else stationPage(data);
    footer(data);
  } catch (e) {
    root.append(element("p", { class: "error" }, "The report could not be drawn: " + e.message));
    throw e;
  } finally {
    state.ready = true;
  }
})();
