// Reference side of the atmParam.data interop tests, using only Go's own
// encoding/gob package.
//
//	go run interop.go samples DIR        writes Go-encoded streams and their dumps into DIR
//	go run interop.go decode IN DUMP OUT decodes IN, dumps it, re-encodes it into OUT
//
// A dump lists every table as "<name> <rows>" followed by one line per row:
// the value count and every value's 64 bits in hexadecimal.
package main

import (
	"bufio"
	"bytes"
	"encoding/gob"
	"fmt"
	"math"
	"os"
	"reflect"
)

type Data struct {
	T365nm_10nm, T420nm_10nm, T425nm_25nm, T492nm_10nm, T610nm_10nm, T676nm_10nm, T780nm_10nm   [][]float64
	T880nm_10nm, T940nm_10nm, T950nm_10nm, T1250nm_25nm, T1550nm_25nm                           [][]float64
	AM0_orvelle                                                                                   [][]float64
	BrO, CH2O, CH4, CO, CO2, ClNO, H2O, HNO2, HNO3, N, N2, N2O, NH3, NO, NO2, NO3, O2, O3I, O3T [][]float64
	O3U, O4, SO2I, SO2U                                                                           [][]float64
	Si_photodiode_responsivity, Si_responsivity_BPW20RF, Si_responsivity_s2386_44k              [][]float64
	Ingaas_responsivity_g12180                                                                    [][]float64
	O3_map_01, O3_map_02, O3_map_03, O3_map_04, O3_map_05, O3_map_06                             [][]float64
	O3_map_07, O3_map_08, O3_map_09, O3_map_10, O3_map_11, O3_map_12                             [][]float64
	IC, WC                                                                                        [][]float64
}

type Note struct {
	Author string
	Counts []int
}

// A newer file layout: the tables in another field order, a few fields the
// reader does not know (one of them never sent, so its type's definition
// goes unused), and no IC table at all.
type DataPlus struct {
	Version    int
	WC         [][]float64
	Comment    string
	Notes      map[string]Note
	Unused     []Note
	AM0_orvelle [][]float64
	O3_map_07  [][]float64
	Ratio      float32
	CH4        [][]float64
	Flags      [3]uint8
}

var special = []float64{0, math.Copysign(0, -1), 1, -1, 17, math.Pi, 1e-310, math.MaxFloat64, math.Inf(1),
	math.Inf(-1), math.Float64frombits(0x7ff8000000000123), 1366.1, -2.5e-19}

func table(seed, rows int) [][]float64 {
	t := make([][]float64, rows)
	for r := range t {
		if r%3 == 1 {
			t[r] = []float64{} // empty row in the middle
			continue
		}
		n := 1 + (seed+r*7)%20
		t[r] = make([]float64, n)
		for k := range t[r] {
			t[r][k] = special[(seed+r+k)%len(special)] * float64(1+k%3)
		}
	}
	return t
}

func full() Data {
	var d Data
	v := reflect.ValueOf(&d).Elem()
	for i := 0; i < v.NumField(); i++ {
		if v.Type().Field(i).Name == "IC" || v.Type().Field(i).Name == "N2O" {
			continue // omitted fields
		}
		v.Field(i).Set(reflect.ValueOf(table(i, 1+i%5)))
	}
	return d
}

func dump(path string, d Data) {
	var b bytes.Buffer
	v := reflect.ValueOf(d)
	for i := 0; i < v.NumField(); i++ {
		t := v.Field(i).Interface().([][]float64)
		fmt.Fprintf(&b, "%s %d\n", v.Type().Field(i).Name, len(t))
		for _, row := range t {
			fmt.Fprintf(&b, "%d", len(row))
			for _, x := range row {
				fmt.Fprintf(&b, " %016x", math.Float64bits(x))
			}
			fmt.Fprintln(&b)
		}
	}
	must(os.WriteFile(path, b.Bytes(), 0o644))
}

func encode(value interface{}) []byte {
	var b bytes.Buffer
	must(gob.NewEncoder(&b).Encode(value))
	return b.Bytes()
}

// messages splits a stream into its length-prefixed messages.
func messages(stream []byte) [][]byte {
	var out [][]byte
	for len(stream) > 0 {
		n, size := uint64(stream[0]), 1
		if n >= 128 {
			size = 1 + 256 - int(n)
			n = 0
			for _, c := range stream[1:size] {
				n = n<<8 | uint64(c)
			}
		}
		end := size + int(n)
		out = append(out, stream[:end])
		stream = stream[end:]
	}
	return out
}

func samples(dir string) {
	d := full()
	must(os.WriteFile(dir+"/full.gob", encode(d), 0o644))
	dump(dir+"/full.dump", d)

	// The same record with its definitions in reverse order: row, table, Data.
	m := messages(encode(d))
	reordered := bytes.Join([][]byte{m[2], m[1], m[0], m[3]}, nil)
	must(os.WriteFile(dir+"/reordered.gob", reordered, 0o644))

	plus := DataPlus{Version: 3, WC: table(1, 4), Comment: "synthetic", Ratio: 0.5, Flags: [3]uint8{1, 0, 7},
		Notes:       map[string]Note{"a": {"x", []int{1, -2, 300}}},
		AM0_orvelle: table(2, 2), O3_map_07: table(3, 5), CH4: table(4, 3)}
	must(os.WriteFile(dir+"/plus.gob", encode(plus), 0o644))
	dump(dir+"/plus.dump", Data{WC: plus.WC, AM0_orvelle: plus.AM0_orvelle, O3_map_07: plus.O3_map_07, CH4: plus.CH4})
}

func decode(in, dumpPath, out string) {
	f, err := os.Open(in)
	must(err)
	defer f.Close()
	var d Data
	must(gob.NewDecoder(bufio.NewReader(f)).Decode(&d))
	dump(dumpPath, d)
	must(os.WriteFile(out, encode(d), 0o644))
}

func must(err error) {
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
}

func main() {
	switch {
	case len(os.Args) == 3 && os.Args[1] == "samples":
		samples(os.Args[2])
	case len(os.Args) == 5 && os.Args[1] == "decode":
		decode(os.Args[2], os.Args[3], os.Args[4])
	default:
		fmt.Fprintln(os.Stderr, "usage: interop samples DIR | interop decode IN DUMP OUT")
		os.Exit(2)
	}
}
